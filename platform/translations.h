#pragma once
// Qt's own texts (dialog buttons, file dialogs) in Chinese, to match the programs' texts.

class QCoreApplication;

namespace platform {

// Makes Simplified Chinese (zh_CN) the default locale and installs Qt's Simplified Chinese
// translation when it is present; false when the translation is not.
bool installChineseQtTranslation(QCoreApplication &app);

} // namespace platform
