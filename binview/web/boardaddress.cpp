#include "binview/web/boardaddress.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <QStringDecoder>

namespace binview {

std::optional<BoardAddress> parseBoardAddress(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    QString host = colon < 0 ? QString() : t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        host.clear(); // an IPv6 address needs its brackets, or its port is not told from it
    bool number = false;
    const uint port = colon < 0 ? 0 : t.mid(colon + 1).toUInt(&number);
    BoardAddress address;
    if (host.isEmpty() || !address.host.setAddress(host) || !number || port == 0 || port > 65535) {
        if (error)
            *error = QStringLiteral("看板地址“%1”无效，应写作“地址:端口”，例如“0.0.0.0:8080”。").arg(text);
        return std::nullopt;
    }
    address.port = static_cast<quint16>(port);
    return address;
}

std::optional<BoardAddress> readBoardSettings(const QString &settingsFile, QString *error)
{
    if (error)
        error->clear();
    QByteArray bytes;
    platform::readFile(settingsFile, &bytes);
    platform::IniDocument doc = platform::IniDocument::fromText(platform::fromCodePage(bytes));
    if (!doc.sections().contains(kBoardSection)) {
        // The settings are in the Chinese code page, as binview writes them; a section typed in a
        // UTF-8 editor (the service's settings usually are) is read as meant rather than missed.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        if (utf8.hasError())
            return std::nullopt;
        doc = platform::IniDocument::fromText(text);
    }
    const QString text = doc.value(kBoardSection, QStringLiteral("地址")).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    std::optional<BoardAddress> address = parseBoardAddress(text, error);
    if (address)
        address->key = doc.value(kBoardSection, QStringLiteral("密钥")).trimmed();
    return address;
}

} // namespace binview
