#include "binview/orders/shippedclearing.h"

#include "binview/map/orderstore.h"
#include "platform/longtask.h"
#include "platform/recordfile.h"
#include "platform/seams.h"

namespace binview {

bool removeShippedWithProgress(platform::Dialogs &dialogs, QWidget *parent, const QString &path, const QString &user,
                               const platform::Clock &clock, double today, QStringList *bins, QString *error)
{
    // On a server a cancel cuts the connection and the server undoes the statement: it may be
    // cancelled there. A store file's statement runs to its end.
    const platform::LongTask task{QStringLiteral("清除走货"), QStringLiteral("正在清除已经走货的订单……"),
                                  platform::isServerLocator(path)};
    const platform::LongTaskEnd end = platform::runLongTask(dialogs, parent, task, [&](platform::LongWork &work) {
        work.setPercent(0);
        OrderStore store;
        store.setActor([user] { return user; });
        store.setClock([&clock] { return clock.now(); });
        if (store.open(path) != OrderStore::Status::Open) {
            *error = store.errorText();
            return false;
        }
        work.setPercent(10);
        const bool cleared = store.removeShippedBefore(today, bins);
        if (!cleared)
            *error = store.errorText();
        store.close();
        work.setPercent(100);
        return cleared;
    });
    if (end == platform::LongTaskEnd::Cancelled)
        *error = QStringLiteral("已取消");
    return end == platform::LongTaskEnd::Done;
}

} // namespace binview
