/*
 * Finds the desk tool to start: on Windows a fixed system program per tool; elsewhere the first
 * program of a fixed candidate list that is found on PATH.
 */
#include "platform/desktools.h"

#include <QStandardPaths>

namespace platform {

QStringList deskToolCandidates(DeskTool tool)
{
    QString names;
    switch (tool) {
    case DeskTool::Calculator:
        names =
            QStringLiteral("gnome-calculator kcalc galculator mate-calc qalculate-gtk qalculate-qt speedcrunch xcalc");
        break;
    case DeskTool::Notepad:
        names = QStringLiteral("gnome-text-editor gedit kwrite kate mousepad pluma xed featherpad leafpad");
        break;
    case DeskTool::Paint:
        names = QStringLiteral("kolourpaint pinta drawing mtpaint gimp");
        break;
    }
    // The names are held as one space-separated text; SkipEmptyParts keeps doubled blanks from
    // giving empty names.
    return names.split(u' ', Qt::SkipEmptyParts);
}

QString deskToolSearchText(DeskTool tool)
{
    return deskToolCandidates(tool).join(QStringLiteral("、"));
}

QString deskToolProgram(DeskTool tool)
{
#ifdef Q_OS_WIN
    switch (tool) {
    case DeskTool::Calculator:
        return QStringLiteral("calc.exe");
    case DeskTool::Notepad:
        return QStringLiteral("notepad.exe");
    case DeskTool::Paint:
        return QStringLiteral("mspaint.exe");
    }
    return {};
#else
    // The candidates are tried in list order, so the first installed one wins even when later ones
    // exist.
    for (const QString &name : deskToolCandidates(tool)) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    // No candidate found gives an empty text, which callers can tell from a program path.
    return {};
#endif
}

} // namespace platform
