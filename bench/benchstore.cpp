/*
 * Builds the data folder the benchmark runs on and answers two questions about its store.
 * makeFolder has the application create an empty store, then fills it in one transaction through a
 * raw SQLite handle: a recursive query makes the orders, joined to a temporary table of bin codes,
 * and one history row follows per order. It then writes the colour table and the two folders, and
 * starts the application once with fake seams so that its first start writes the user file.
 * ordersTableBytes and ordersInBin open the finished store again, each with its own handle.
 */
#include "bench/benchstore.h"

#include "bench/benchsupport.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderstore.h"
#include "binview/shell/application.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/testing/fakeseams.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

namespace bench {

// Midnight of d, converted by platform::dateFromDateTime, so generated dates compare with what the
// application writes.
double day(const QDate &d)
{
    return platform::dateFromDateTime(QDateTime(d, QTime(0, 0)));
}

namespace {

// Owns one raw sqlite3 handle; any failure to open or execute is fatal, so callers never check. It
// opens without SQLITE_OPEN_CREATE, so the file must already exist.
struct Db {
    explicit Db(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("bench: cannot open %s", qPrintable(path));
    }
    ~Db() { sqlite3_close_v2(db); }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    void exec(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("bench: %s: %s", qPrintable(sql.left(200)), error);
    }
    // The first column of the first row; -1 when the statement does not prepare or returns no row.
    qint64 integer(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return -1;
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }
    sqlite3 *db = nullptr;
};

// The orders i = 1..n: bin i mod 63, model "M" + i mod 40, in stock up to 30 days, every fifth
// due (shipped one to four days ago), every fifth pending, the rest shipping in the next days.
void fillOrders(Db &db, int n)
{
    // Numbers the bins 0..count-1 for the temporary table b, so that an order joins the bin at
    // index i mod count; with 63 bins, order 65 goes to index 2.
    QStringList codes;
    for (const binview::Bin &bin : binview::bins())
        codes << QStringLiteral("(%1, '%2')").arg(codes.size()).arg(bin.code);
    const double today = day(kToday);
    db.exec(QStringLiteral("CREATE TEMP TABLE b(k INTEGER PRIMARY KEY, code TEXT); INSERT INTO b VALUES %1")
                .arg(codes.join(u',')));
    // Built by concatenation: the SQL's printf formats would read as QString::arg markers.
    const QString todayText = QString::number(today, 'f', 1);
    // The recursion yields i = 0..n-1, and its seed row makes at least one order even for n below
    // 1. For i = 7: quantity 17, in stock since today minus 7, i % 5 = 2 so shipping today plus 7,
    // and no remark because 7 % 3 is not 0.
    db.exec(
        QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < ") +
        QString::number(n) +
        QStringLiteral(") INSERT INTO \"库位数据\" (\"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", "
                       "\"出货日期\", \"备注\") SELECT printf('SO-%07d', i), b.code, printf('M%02d', i % 40), "
                       "10 + i % 90, ") +
        todayText + QStringLiteral(" - i % 30, CASE i % 5 WHEN 0 THEN ") + todayText +
        QStringLiteral(" - 1 - i % 4 WHEN 1 THEN 0 ELSE ") + todayText +
        QStringLiteral(" + i % 9 END, CASE WHEN i % 3 = 0 THEN '备注' || i ELSE '' END FROM s JOIN b ON b.k = i % ") +
        QString::number(codes.size()));
    // One history entry per order, as its entry wrote it.
    db.exec(QStringLiteral("INSERT INTO \"操作记录\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"内容\") "
                           "SELECT \"入库日期\" + 0.4, 'Velqa', '添加', \"订单号\", \"区域\", "
                           "'型号：' || \"型号\" || '；订单数量：' || \"订单数量\" FROM \"库位数据\" ORDER BY id"));
}

} // namespace

void makeFolder(const QString &dir, int n)
{
    const QString store = dir + u'/' + kStoreName;
    QString why;
    if (!binview::OrderStore::createEmpty(store, &why))
        qFatal("bench: cannot make the store: %s", qPrintable(why));
    {
        Db db(store);
        // A negative size is in KiB, so 64 MiB of page cache for the bulk insert.
        db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
        // One transaction for both inserts, so no per-row journal commits.
        db.exec(QStringLiteral("BEGIN"));
        fillOrders(db, n);
        db.exec(QStringLiteral("COMMIT"));
    }
    platform::IniDocument table;
    for (const binview::Bin &bin : binview::bins())
        table.setValue(bin.code, binview::kColourKey, binview::kGreen);
    table.save(dir + QStringLiteral("/clor.ini"));
    platform::makeFolder(dir + QStringLiteral("/备份"));
    platform::makeFolder(dir + QStringLiteral("/pic"));
    // The first start writes the user file with the default administrator.
    platform::testing::FakeSeams fakes;
    {
        // The handle above is already closed here. The scope ends the application before the
        // second settle runs what its destruction left queued.
        binview::Application app(fakes.seams(), dir);
        app.startProgram();
        settle();
    }
    settle();
}

qint64 ordersTableBytes(const QString &store)
{
    Db db(store);
    // dbstat gives one row per page; if this SQLite lacks it, the statement does not prepare, and
    // the -1 that results is fatal below.
    const qint64 bytes = db.integer(QStringLiteral("SELECT SUM(pgsize) FROM dbstat WHERE name = '库位数据'"));
    if (bytes < 0)
        qFatal("bench: this SQLite has no dbstat");
    return bytes;
}

// Counts only rows whose deleted flag is 0.
int ordersInBin(const QString &store, const QString &bin)
{
    Db db(store);
    return int(db.integer(
        QStringLiteral("SELECT COUNT(*) FROM \"库位数据\" WHERE \"区域\" = '%1' AND \"已删除\" = 0").arg(bin)));
}

} // namespace bench
