#pragma once
// Where the web board listens, from the settings file. Without the section it is off.
//
//   [看板]
//   地址=0.0.0.0:8080     (an address of this machine and a port; [::]:8080 for IPv6)
//   密钥=...              (optional: then every page and reading needs ?key=... in its address)

#include <QHostAddress>
#include <QString>

#include <optional>

namespace binview {

inline const QString kBoardSection = QStringLiteral("看板");

struct BoardAddress {
    QHostAddress host;
    quint16 port = 0;
    QString key; // empty: no key asked
};

// Reads "host:port" ("[v6]:port" for IPv6); nothing, with why in error, for a text that is not one.
std::optional<BoardAddress> parseBoardAddress(const QString &text, QString *error = nullptr);
// The web board the settings file asks for; nothing when it asks for none or names no valid
// address (then error says why, in the clerk's words).
std::optional<BoardAddress> readBoardSettings(const QString &settingsFile, QString *error = nullptr);

} // namespace binview
