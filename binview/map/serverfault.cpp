/*
 * Sorts a server's or libpq's error text into a ServerFault and turns the fault into the clerk's
 * message. The kind is found by case-insensitive substring matching against a fixed list that is
 * checked in priority order. faultNeedsSettings marks the faults that only a change of settings
 * can clear. serverFaultText pairs each fault's sentence with the first line of the server's own
 * text.
 */
#include "binview/map/serverfault.h"

#include <QStringList>

#include <array>
#include <utility>

namespace binview {

ServerFault serverFaultKind(const QString &serverText)
{
    // libpq's and the server's messages, as they start or as they run; the first that matches wins.
    static const std::array<std::pair<ServerFault, QStringList>, 9> kinds = {{
        // Before the rest: libpq puts "connection to server at ... failed:" in front of these.
        {ServerFault::WrongHost, {QStringLiteral("does not match host name")}},
        {ServerFault::NoCaFile, {QStringLiteral("root certificate file")}},
        {ServerFault::Untrusted,
         {QStringLiteral("certificate verify failed"), QStringLiteral("self-signed certificate"),
          QStringLiteral("unable to get local issuer certificate")}},
        {ServerFault::NoTls, {QStringLiteral("server does not support SSL")}},
        {ServerFault::BadTlsMode, {QStringLiteral("invalid sslmode value"), QStringLiteral("sslmode value")}},
        {ServerFault::DiskFull,
         {QStringLiteral("No space left on device"), QStringLiteral("could not extend file"),
          QStringLiteral("disk full")}},
        {ServerFault::Rights, {QStringLiteral("permission denied"), QStringLiteral("must be owner")}},
        {ServerFault::Login,
         {QStringLiteral("password authentication failed"), QStringLiteral("no password supplied"),
          QStringLiteral("authentication failed"), QStringLiteral("pg_hba.conf"), QStringLiteral("role \""),
          QStringLiteral("database \"")}},
        {ServerFault::Gone,
         {QStringLiteral("could not connect"), QStringLiteral("Connection refused"), QStringLiteral("timeout expired"),
          QStringLiteral("server closed the connection"), QStringLiteral("no connection to the server"),
          QStringLiteral("terminating connection"), QStringLiteral("could not receive data"),
          QStringLiteral("could not send data"), QStringLiteral("timed out"), QStringLiteral("statement timeout"),
          QStringLiteral("connection to server"), QStringLiteral("shutting down"), QStringLiteral("starting up"),
          QStringLiteral("could not translate host name"), QStringLiteral("Connection reset"),
          QStringLiteral("Broken pipe"), QStringLiteral("SSL SYSCALL"), QStringLiteral("EOF detected")}},
    }};
    for (const auto &[kind, words] : kinds) {
        for (const QString &word : words) {
            // Matching ignores case, so both "Permission denied" and "permission denied" give
            // Rights.
            if (serverText.contains(word, Qt::CaseInsensitive))
                return kind;
        }
    }
    // libpq says nothing at all when the connection went before an answer came.
    return serverText.trimmed().isEmpty() ? ServerFault::Gone : ServerFault::Other;
}

bool faultNeedsSettings(ServerFault fault)
{
    // Six kinds qualify. Gone, DiskFull, NotSetUp, Untrusted, WrongHost, NoTls and Other return
    // false, so retrying goes on for them.
    return fault == ServerFault::Login || fault == ServerFault::Rights || fault == ServerFault::TooNew ||
           fault == ServerFault::NotOurs || fault == ServerFault::NoCaFile || fault == ServerFault::BadTlsMode;
}

QString serverFaultText(ServerFault fault, const QString &serverText)
{
    QString text;
    // Every enumerator has a case, so text is set for any valid fault value.
    switch (fault) {
    case ServerFault::Gone:
        text = QStringLiteral("无法连接订单数据库服务器：服务器没有应答（网络中断或服务器已停止）");
        break;
    case ServerFault::Login:
        text = QStringLiteral("订单数据库服务器拒绝登录：用户名、密码或数据库名不对，请在设置中改正");
        break;
    case ServerFault::Rights:
        text = QStringLiteral("这个登录没有使用订单数据库的权限，请联系管理员");
        break;
    case ServerFault::DiskFull:
        text = QStringLiteral("订单数据库服务器的磁盘已满，无法保存");
        break;
    case ServerFault::TooNew:
        text = QStringLiteral("订单数据库的版本比本程序新，请使用新版程序");
        break;
    case ServerFault::NotOurs:
        text = QStringLiteral("这个数据库不是本系统的订单数据库");
        break;
    case ServerFault::NotSetUp:
        text = QStringLiteral(
            "服务器上的这个数据库还没有建立订单数据库：请管理员在服务器上运行 binview --setup-server 建立");
        break;
    case ServerFault::Untrusted:
        text = QStringLiteral("订单数据库服务器的证书不可信：它不是设置中“根证书”的机构签发的，没有连接");
        break;
    case ServerFault::WrongHost:
        text = QStringLiteral("订单数据库服务器的证书与服务器的名称不符（设置中的“主机”须是证书上的名称），没有连接");
        break;
    case ServerFault::NoCaFile:
        text = QStringLiteral("找不到或无法读取根证书文件，无法检查订单数据库服务器的证书，请在设置中改正“根证书”");
        break;
    case ServerFault::NoTls:
        text = QStringLiteral("订单数据库服务器不提供加密连接，而设置中的“加密方式”要求加密");
        break;
    case ServerFault::BadTlsMode:
        text = QStringLiteral("设置中的“加密方式”不对，请在设置中改正");
        break;
    case ServerFault::Other:
        text = QStringLiteral("订单数据库服务器出错");
        break;
    }
    // The server's first line says what it means; the rest repeats it.
    const QString said = serverText.trimmed().section(u'\n', 0, 0).trimmed();
    // A blank server text adds no second line, leaving only the fault's sentence.
    if (!said.isEmpty())
        text += QStringLiteral("\n服务器：") + said;
    return text;
}

} // namespace binview
