#pragma once
// Where the orders are kept: without a section "订单数据库" in the settings file, in the store file
// of the data folder; with one, on the PostgreSQL server it names, shared by every clerk's
// program. Users, the colour table and the other settings stay with each program.
//
//   [订单数据库]
//   主机=192.168.1.10
//   端口=5432
//   数据库=binview
//   用户=clerk
//   密码=...            (or none: ~/.pgpass gives it)
//   服务=warehouse      (instead of the four above: a service of pg_service.conf)
//   加密方式=verify-full (libpq's sslmode; without it: prefer, TLS when the server offers it,
//                        with no check of its certificate)
//   根证书=ca.crt        (the file of the authority that signs the server's certificate, relative
//                        to this file's folder or absolute; sslrootcert)

#include "platform/recordfile.h"

#include <QString>

#include <optional>

namespace binview {

inline const QString kServerSection = QStringLiteral("订单数据库");

// The server the settings file names, or nothing for the store file. A file that holds a
// password is made owner-only when others could read it.
std::optional<platform::ServerAddress> readServerSettings(const QString &settingsFile);
// Names the server in the settings file, written atomically and owner-only.
bool writeServerSettings(const QString &settingsFile, const platform::ServerAddress &server, QString *error = nullptr);

// The server store this program last worked with: the server (its locator) and the store's
// identity there, kept in the data folder (kIdentityFile, beside the settings file), so that a
// database dropped and made again under the same name is noticed.
inline const QString kIdentityFile = QStringLiteral("storeid.ini");
// The identity remembered for the server at locator; empty when the file names no server or
// another one (a program that never worked with this server).
QString rememberedIdentity(const QString &file, const QString &locator);
// Remembers identity as the store of the server at locator, in place of any other; written
// atomically.
bool rememberIdentity(const QString &file, const QString &locator, const QString &identity, QString *error = nullptr);

} // namespace binview
