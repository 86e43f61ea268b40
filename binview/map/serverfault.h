#pragma once
// What went wrong with the order database server, named for the clerk: a Chinese sentence first,
// the server's own words (often English) only on a line after it.

#include <QString>

namespace binview {

enum class ServerFault {
    Gone,     // not reachable, stopped, or the connection broke
    Login,    // wrong user name or password, or a database the settings misname
    Rights,   // the login may not use the order tables
    DiskFull, // the server cannot write
    TooNew,   // made by a later program
    NotOurs,  // a database of something else
    NotSetUp, // an empty database: binview --setup-server has not made it a store yet
    // The encrypted connection (the settings' 加密方式 and 根证书):
    Untrusted,  // the server's certificate is not signed by the authority the settings name
    WrongHost,  // the server's certificate names another host than the settings' 主机
    NoCaFile,   // the authority's certificate file is missing or unreadable
    NoTls,      // the settings require encryption, the server offers none
    BadTlsMode, // the settings' 加密方式 is not one of libpq's modes
    Other,
};

// The kind of fault a server's or libpq's message tells.
ServerFault serverFaultKind(const QString &serverText);
// Faults that do not go away by waiting: the program stops retrying until the settings change.
bool faultNeedsSettings(ServerFault fault);
// The clerk's text: the sentence for the fault, then "服务器：" and the server's words when there
// are any. Never empty.
QString serverFaultText(ServerFault fault, const QString &serverText);
inline QString serverFaultText(const QString &serverText)
{
    return serverFaultText(serverFaultKind(serverText), serverText);
}

} // namespace binview
