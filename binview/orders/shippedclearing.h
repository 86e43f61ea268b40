#pragma once
// "清除走货" off the window's thread: however many orders go, the window goes on answering.

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {
class Clock;
class Dialogs;
} // namespace platform

namespace binview {

// "清除走货" of the store at path (OrderStore::removeShippedBefore), on a thread of its own and
// through a connection of its own, while a progress window follows it; entries by user at the
// clock's moment. It can be cancelled on a server only (the server undoes it). False, with the
// reason, when it failed or was cancelled; bins receives the bin of each record gone.
bool removeShippedWithProgress(platform::Dialogs &dialogs, QWidget *parent, const QString &path, const QString &user,
                               const platform::Clock &clock, double today, QStringList *bins, QString *error);

} // namespace binview
