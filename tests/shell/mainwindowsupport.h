#pragma once
// What the main window tests share: the fake clock's day.

#include "platform/dates.h"

#include <QDate>
#include <QDateTime>

namespace mainwindowtest {

inline const QDate kToday(2008, 6, 26);

inline double day(const QDate &d)
{
    return platform::dateFromDateTime(QDateTime(d, QTime(0, 0)));
}

} // namespace mainwindowtest
