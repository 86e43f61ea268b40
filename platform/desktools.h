#pragma once
// The desk tools both programs start: the system's calculator, text editor and paint program.

#include <QString>
#include <QStringList>

namespace platform {

enum class DeskTool { Calculator, Notepad, Paint };

// On Windows the system's own program ("calc.exe", "notepad.exe", "mspaint.exe"); elsewhere the
// first installed of deskToolCandidates (looked up on PATH), or an empty text when none is.
QString deskToolProgram(DeskTool tool);
// The programs looked for, in order: the tools of GNOME, KDE, Xfce, MATE, Cinnamon, LXQt and of
// plain X.
QStringList deskToolCandidates(DeskTool tool);
// The candidates as a clerk reads them in a message: "gnome-calculator、kcalc、…".
QString deskToolSearchText(DeskTool tool);

} // namespace platform
