#include "stallclock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace testenv {

qint64 longestStall(int ms, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer pulse;
    pulse.setInterval(10);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        worst = std::max(worst, clock.elapsed() - last);
        last = clock.elapsed();
    });
    pulse.start();
    while (clock.elapsed() < ms && !(done && done())) {
        QEventLoop loop; // a loop of its own, so that deferred deletions happen as in the program
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return std::max(worst, clock.elapsed() - last);
}

} // namespace testenv
