/*
 * Moves whole tables between a PostgreSQL server store and an SQLite store file, in both
 * directions. writeServerSnapshot reads orders and history inside one repeatable-read, read-only
 * transaction, writes them into a temporary store beside the target, then copies that file into
 * place. loadSnapshotIntoServer locks the server tables, empties them, copies the file's rows back
 * and resets each id sequence, all in one transaction, with optional caller steps while locked and
 * before commit. Both share copyRows, which walks kTables in order and reports progress through
 * the current LongWork.
 */
#include "binview/map/storesnapshot.h"

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/map/serverrights.h"
#include "binview/map/storecopy.h"
#include "platform/files.h"
#include "platform/longwork.h"
#include "platform/recordfile.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace binview {

namespace {

// Gives each FileConnection a distinct Qt connection name.
QAtomicInt counter;

const QString kOrderColumns = QStringLiteral(
    "id, \"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", \"出货日期\", \"备注\", \"已删除\"");
const QString kHistoryColumns =
    QStringLiteral("id, \"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", \"内容\"");

struct Table {
    QString name;
    QString columns;
    // The number of names in columns (9 for orders, 8 for history), which sets how many
    // placeholders the insert gets.
    int width;
};

// Orders come first, so with ordersOnly the history entry is skipped and progress counts orders
// before history.
const Table kTables[] = {{kTableName, kOrderColumns, 9}, {kHistoryTable, kHistoryColumns, 8}};

// The rows of the tables copyRows copies, for its progress.
qint64 rowsToCopy(const QSqlDatabase &from, bool ordersOnly)
{
    qint64 rows = 0;
    QSqlQuery q(from);
    for (const Table &t : kTables) {
        // A count that fails is left out of the total rather than stopping the copy.
        if ((!ordersOnly || t.name == kTableName) &&
            q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name)) && q.next())
            rows += q.value(0).toLongLong();
    }
    return rows;
}

// Copies every row of each table (the first only when ordersOnly) from one connection to the
// other, ids and all. Done as long work, it stops when the work is cancelled and, when given
// percents, reports its progress from the first to the second.
bool copyRows(const QSqlDatabase &from, const QSqlDatabase &to, QString *why, bool ordersOnly = false,
              std::pair<int, int> percents = {-1, -1})
{
    platform::LongWork *work = platform::LongWork::current();
    // Rows are counted only when progress can be shown, that is, when there is a current work and
    // percents are given.
    const qint64 total = work && percents.first >= 0 ? rowsToCopy(from, ordersOnly) : 0;
    qint64 done = 0;
    for (const Table &t : kTables) {
        if (ordersOnly && t.name != kTableName)
            continue;
        QSqlQuery read(from);
        read.setForwardOnly(true);
        // Rows are inserted in id order; reading forward-only spares the query from caching the
        // rows it has passed.
        if (!read.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY id").arg(t.columns, t.name))) {
            *why = read.lastError().text();
            return false;
        }
        QSqlQuery write(to);
        QStringList marks;
        for (int i = 0; i < t.width; ++i)
            marks.append(QStringLiteral("?"));
        if (!write.prepare(
                QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(t.name, t.columns, marks.join(u',')))) {
            *why = write.lastError().text();
            return false;
        }
        while (read.next()) {
            for (int i = 0; i < t.width; ++i) {
                QVariant v = read.value(i);
                // The file may hold a kind its column was not made for; the server takes the text.
                if (v.isNull() && i > 0)
                    v = QStringLiteral("");
                write.bindValue(i, v);
            }
            if (!write.exec()) {
                *why = write.lastError().text();
                return false;
            }
            // Cancellation and progress are checked every 500 rows. With total 2000 and percents
            // {20, 95}, row 1000 reports 20 + 75*1000/2000 = 57; min keeps the percent at or below
            // the upper bound if more rows arrive than were counted.
            if (work && ++done % 500 == 0) {
                if (work->cancelled()) {
                    *why = QStringLiteral("已取消");
                    return false;
                }
                if (total > 0)
                    work->setPercent(percents.first + static_cast<int>((percents.second - percents.first) *
                                                                       std::min(done, total) / total));
            }
        }
    }
    return true;
}

// An SQLite connection of its own to path.
class FileConnection {
public:
    // The connection is registered and opened here; error_ records a failed open, which callers
    // check before using db().
    explicit FileConnection(const QString &path)
        : name_(QStringLiteral("snapshot-file-%1").arg(counter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open())
            error_ = db.lastError().text();
    }
    ~FileConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // Passing false returns the registered connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QString error() const { return error_; }

private:
    QString name_;
    QString error_;
};

} // namespace

bool writeServerSnapshot(const QString &locator, const QString &path, QString *error)
{
    QString why;
    // The snapshot is built in a temporary file and copied over path only when it is complete, so
    // path is only ever written from a finished file.
    const QString part = unusedTempName(path);
    platform::RecordFile server(OrderStore::kApplicationId);
    if (server.open(locator) != platform::RecordFile::Status::Open) {
        why = server.errorText().isEmpty() ? QStringLiteral("无法连接订单数据库服务器") : server.errorText();
    } else if (!OrderStore::createEmpty(part, &why)) {
        // why says it
    } else {
        FileConnection file(part);
        QSqlDatabase src = server.database();
        QSqlDatabase dst = file.db();
        QSqlQuery q(src);
        // One snapshot of both tables, whatever the clerks write meanwhile.
        const bool ok = file.error().isEmpty() && src.transaction() &&
                        q.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")) &&
                        dst.transaction() && copyRows(src, dst, &why) && dst.commit();
        // The first error text found names the cause, checked in order: the file's open, then the
        // server query, then the two connections' last errors.
        if (!ok && why.isEmpty())
            why = !file.error().isEmpty()           ? file.error()
                  : !q.lastError().text().isEmpty() ? q.lastError().text()
                                                    : dst.lastError().text() + src.lastError().text();
        if (!ok)
            dst.rollback();
        // The server transaction only read data, so it is rolled back on every path.
        src.rollback();
    }
    server.close();
    // The copy runs only when no earlier error occurred; a copy that fails without giving a reason
    // still gets one, so why is non-empty whenever the call fails.
    if (why.isEmpty() && !platform::copyFileAtomic(part, path, &why) && why.isEmpty())
        why = QStringLiteral("写入失败");
    // The temporary store and its journal are removed on every path.
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

bool lockServerTables(QSqlDatabase db, QString *why)
{
    // A store set up with rights is held through the administrators' function (the clerks may
    // not); one made by its only login is held by that login itself. EXCLUSIVE: other clerks
    // read on, their writes wait, and those under way end first.
    QSqlQuery q(db);
    // to_regproc yields null rather than an error for a missing function, so this test does not
    // abort the open transaction.
    const bool viaFunction = q.exec(QStringLiteral("SELECT to_regproc('%1') IS NOT NULL").arg(kLockFunction)) &&
                             q.next() && q.value(0).toBool();
    if (q.exec(viaFunction
                   ? QStringLiteral("SELECT %1()").arg(kLockFunction)
                   : QStringLiteral("LOCK TABLE \"%1\", \"%2\" IN EXCLUSIVE MODE").arg(kTableName, kHistoryTable)))
        return true;
    *why = q.lastError().text();
    return false;
}

bool loadSnapshotIntoServer(const QString &path, const QString &locator, QString *error, SnapshotPart part,
                            const SnapshotLoadSteps &steps)
{
    const bool ordersOnly = part == SnapshotPart::OrdersOnly;
    QString why;
    platform::RecordFile server(OrderStore::kApplicationId);
    if (server.open(locator) != platform::RecordFile::Status::Open) {
        why = server.errorText().isEmpty() ? QStringLiteral("无法连接订单数据库服务器") : server.errorText();
    } else {
        FileConnection file(path);
        QSqlDatabase dst = server.database();
        QSqlQuery q(dst);
        // Order matters: the tables are locked before anything is deleted, history is emptied
        // before orders, and the chain stops at the first false. Copying maps onto 20 to 95
        // percent of the progress.
        bool ok = file.error().isEmpty() && dst.transaction() && lockServerTables(dst, &why) &&
                  (!steps.whileLocked || steps.whileLocked(&why)) &&
                  (ordersOnly || q.exec(QStringLiteral("DELETE FROM \"%1\"").arg(kHistoryTable))) &&
                  q.exec(QStringLiteral("DELETE FROM \"%1\"").arg(kTableName)) &&
                  copyRows(file.db(), dst, &why, ordersOnly, {20, 95});
        // New records go on after the highest id read back.
        for (const Table &t : kTables) {
            if (ordersOnly && t.name != kTableName)
                continue;
            // Setting is_called to false makes the next nextval return max(id)+1: ids up to 41
            // give 42, and an empty table starts at 1.
            ok = ok && q.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('\"%1\"', 'id'), "
                                             "coalesce(max(id), 0) + 1, false) FROM \"%1\"")
                                  .arg(t.name));
        }
        // beforeCommit runs inside the same transaction, so its work commits or rolls back
        // together with the load.
        ok = ok && (!steps.beforeCommit || steps.beforeCommit(dst, &why)) && dst.commit();
        if (!ok) {
            if (why.isEmpty())
                why = !file.error().isEmpty()           ? file.error()
                      : !q.lastError().text().isEmpty() ? q.lastError().text()
                                                        : dst.lastError().text();
            // A failure with no error text from any source still gets a reason, since success is
            // judged by why being empty.
            if (why.isEmpty())
                why = QStringLiteral("写入失败");
            dst.rollback();
        }
    }
    server.close();
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

} // namespace binview
