#pragma once
// The start-up check for the code page: it needs a message box, so it lives with the desktop
// half of the platform while the conversions themselves (platform/text.h) stay window-free.

namespace platform {

class Dialogs;

// For the start of main(): without the code page the programs would write other bytes and
// compute other password digests, so they refuse to start. Shows why and returns false then.
bool requireCodePage(Dialogs &dialogs, const char *codec = "GB18030");

} // namespace platform
