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
