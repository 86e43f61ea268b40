#pragma once
// Where the handbook's documents live: the intranet document server, its three folders, and the
// file names of the common parts.

#include "platform/intranet.h"

#include <QString>
#include <QUrl>

#include <array>

namespace mivo {

// The intranet document server when the site sets none (scheme and host); every document
// address starts with the server.
inline const QString kDocumentServer = platform::kDefaultIntranetServer;

struct DocumentBases {
    QString item;      // product files, common parts, the personal list
    QString exploded;  // exploded-view sheets
    QString structure; // structure sheets
};

// The three base addresses on the given server, as set at start-up.
DocumentBases documentBases(const QString &server = kDocumentServer);

// base + code + extension. The code goes in as typed, as one path segment: what a segment cannot
// carry ('#', '?' and '/' included) is percent-encoded, non-ASCII characters from their GB18030
// bytes (what the server expects).
QUrl documentAddress(const QString &base, const QString &code, const QString &extension);

struct CommonPart {
    QString listText;
    QString fileName;
};
inline constexpr int kCommonPartCount = 36;
const std::array<CommonPart, kCommonPartCount> &commonParts();

} // namespace mivo
