#pragma once
// Where a program keeps what it writes. A portable run folder (the build's run folder, a copy on a
// stick), recognised by the marker file beside the program, holds the live data and the settings
// beside the program, as it always has. An installed program never writes into its program
// folder, whoever runs it: its live data goes to the user's data folder, its settings to the
// user's settings folder and the site's settings come from the system's settings folder.

#include <QString>

namespace platform {

// The file that makes a program folder portable; its content does not matter.
inline const QString kPortableMarker = QStringLiteral("portable");
// Where an installed program reads the site's settings (intranet.ini).
inline const QString kSystemSettingsFolder = QStringLiteral("/etc/binview");

// True when the program folder carries the portable marker.
bool isPortable(const QString &programFolder);

// The program folder itself when portable, else the per-user application data folder (named
// after the application name, e.g. ~/.local/share/binview), created owner-only when missing.
QString dataFolder(const QString &programFolder, bool portable);
inline QString dataFolder(const QString &programFolder)
{
    return dataFolder(programFolder, isPortable(programFolder));
}

// The program folder itself when portable, else the per-user settings folder (e.g.
// ~/.config/binview), created owner-only when missing: the settings may hold a password.
QString settingsFolder(const QString &programFolder, bool portable);

// The folder of the site's settings file: the portable folder's "dat", else /etc/binview.
QString siteSettingsFolder(const QString &programFolder);

// Creates the folder owner-only (0700) when it is missing, with its missing parents; an existing
// folder keeps its permissions. True when the folder exists afterwards.
bool makePrivateFolder(const QString &folder);

// Moves a file to its new place once: only when the old place holds a file and the new one
// holds nothing yet. The file keeps its content and permissions, and the old one goes only
// once the new one is complete. True when the file is at its new place afterwards (moved now
// or before); false, with both places as they were, when it could not be moved.
bool moveOnce(const QString &from, const QString &to, QString *error = nullptr);

} // namespace platform
