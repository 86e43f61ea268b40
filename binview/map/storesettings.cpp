/*
 * Reads and writes the server section of the settings file and the remembered server identity, all
 * through platform::IniDocument. readServerSettings decodes the file in the code page first and
 * retries as UTF-8 only when the section is missing, then fills a ServerAddress with defaults for
 * the port and the database. writeServerSettings replaces the whole section, writing either the
 * host fields or a service name. The identity file pairs a locator with an identity under the same
 * section name, so a lookup for another locator yields nothing.
 */
#include "binview/map/storesettings.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace binview {

namespace {
// Keys within the server section; kServer and kIdentity are used only in the identity file.
const QString kHost = QStringLiteral("主机");
const QString kPort = QStringLiteral("端口");
const QString kDatabase = QStringLiteral("数据库");
const QString kUser = QStringLiteral("用户");
const QString kPassword = QStringLiteral("密码");
const QString kService = QStringLiteral("服务");
const QString kTlsMode = QStringLiteral("加密方式");
const QString kCaFile = QStringLiteral("根证书");
const QString kServer = QStringLiteral("地址");
const QString kIdentity = QStringLiteral("标识");
} // namespace

std::optional<platform::ServerAddress> readServerSettings(const QString &settingsFile)
{
    QByteArray bytes;
    platform::readFile(settingsFile, &bytes);
    platform::IniDocument doc = platform::IniDocument::fromText(platform::fromCodePage(bytes));
    if (!doc.sections().contains(kServerSection)) {
        // The program's settings are in the Chinese code page; a section typed in a UTF-8
        // editor is read as meant rather than missed.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        // Bytes that are not valid UTF-8 end the attempt: the file has no section under either
        // reading.
        if (utf8.hasError())
            return std::nullopt;
        doc = platform::IniDocument::fromText(text);
        if (!doc.sections().contains(kServerSection))
            return std::nullopt;
    }
    platform::ServerAddress a;
    a.host = doc.value(kServerSection, kHost).trimmed();
    // An empty, non-numeric or out-of-range port falls back to 5432; for instance, toInt gives 0
    // for "abc", which fails the range check.
    a.port = doc.value(kServerSection, kPort, QStringLiteral("5432")).trimmed().toInt();
    if (a.port <= 0 || a.port > 65535)
        a.port = 5432;
    // The database defaults to binview when the key is absent.
    a.database = doc.value(kServerSection, kDatabase, QStringLiteral("binview")).trimmed();
    a.user = doc.value(kServerSection, kUser).trimmed();
    // The password is not trimmed, so leading or trailing spaces stay part of it.
    a.password = doc.value(kServerSection, kPassword);
    a.service = doc.value(kServerSection, kService).trimmed();
    a.tlsMode = doc.value(kServerSection, kTlsMode).trimmed();
    a.caFile = doc.value(kServerSection, kCaFile).trimmed();
    // A relative certificate path such as ca.crt is resolved against the settings file's folder;
    // absoluteFilePath keeps an absolute one as it is.
    if (!a.caFile.isEmpty())
        a.caFile = QFileInfo(settingsFile).absoluteDir().absoluteFilePath(a.caFile);
    if (!a.password.isEmpty()) {
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Any group or other read or write bit causes a reset to owner read and write only;
        // without a password, the file's permissions are left alone.
        if (QFile::permissions(settingsFile) & others)
            QFile::setPermissions(settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return a;
}

bool writeServerSettings(const QString &settingsFile, const platform::ServerAddress &server, QString *error)
{
    platform::IniDocument doc;
    doc.load(settingsFile);
    // Removing the section first drops keys of the other form, for example the host and port when
    // switching to a service.
    doc.removeSection(kServerSection);
    // With a service, the host, port, user and password are not written.
    if (server.service.isEmpty()) {
        doc.setValue(kServerSection, kHost, server.host);
        doc.setValue(kServerSection, kPort, QString::number(server.port));
        doc.setValue(kServerSection, kDatabase, server.database);
        doc.setValue(kServerSection, kUser, server.user);
        if (!server.password.isEmpty())
            doc.setValue(kServerSection, kPassword, server.password);
    } else {
        doc.setValue(kServerSection, kService, server.service);
        doc.setValue(kServerSection, kDatabase, server.database);
    }
    if (!server.tlsMode.isEmpty())
        doc.setValue(kServerSection, kTlsMode, server.tlsMode);
    if (!server.caFile.isEmpty())
        doc.setValue(kServerSection, kCaFile, server.caFile);
    // Written in the code page, which is the first encoding readServerSettings tries.
    return platform::writeFileAtomic(settingsFile, platform::toCodePage(doc.text()), error,
                                     platform::FileAccess::Private);
}

QString rememberedIdentity(const QString &file, const QString &locator)
{
    platform::IniDocument doc;
    doc.load(file);
    // Returns empty when the stored locator differs, even if an identity is present.
    if (doc.value(kServerSection, kServer) != locator)
        return {};
    return doc.value(kServerSection, kIdentity);
}

bool rememberIdentity(const QString &file, const QString &locator, const QString &identity, QString *error)
{
    platform::IniDocument doc;
    doc.load(file);
    doc.setValue(kServerSection, kServer, locator);
    doc.setValue(kServerSection, kIdentity, identity);
    return doc.save(file, error);
}

} // namespace binview
