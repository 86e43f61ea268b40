// Reading the history: every filter's page through an index (never a scan of the table), keyset
// pages that together give exactly what the filter lets through, older files gaining the indexes,
// and the same reads on a PostgreSQL server.

#include "binview/map/historyquery.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/map/serversetup.h"
#include "platform/dates.h"

#include "support/pgtest.h"
#include "support/testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using namespace binview;

Q_DECLARE_METATYPE(binview::HistoryFilter)

namespace {

constexpr double kFirstTime = 39000; // 2006-10-10

QDate dayOf(double time)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(time));
}

// 90 entries, three to a time (so that pages part between equal times), over three bins, three
// users and order numbers SO-10 … SO-16; every fourth a move, every twelfth from a bin to itself.
std::vector<HistoryEntry> sampleEntries()
{
    const QString bins[] = {QStringLiteral("A1"), QStringLiteral("B8"), QStringLiteral("C2")};
    std::vector<HistoryEntry> entries;
    for (int i = 1; i <= 90; ++i) {
        HistoryEntry e;
        e.id = i;
        e.time = kFirstTime + (i / 3) * 0.5;
        e.user = QStringLiteral("u%1").arg(i % 3);
        e.action = i % 4 == 0 ? QStringLiteral("移库") : QStringLiteral("入库");
        e.orderNo = QStringLiteral("SO-1%1").arg(i % 7);
        e.bin = bins[i % 3];
        if (i % 12 == 0)
            e.fromBin = e.bin;
        else if (i % 4 == 0)
            e.fromBin = bins[(i + 1) % 3];
        entries.push_back(e);
    }
    return entries;
}

bool insertEntries(QSqlDatabase db, const std::vector<HistoryEntry> &entries)
{
    db.transaction(); // one commit, not one a row
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"操作记录\" (id, \"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", "
                             "\"原库位\", \"内容\") VALUES (?, ?, ?, ?, ?, ?, ?, '')"));
    for (const HistoryEntry &e : entries) {
        const QString fromBin = e.fromBin.isNull() ? QStringLiteral("") : e.fromBin; // a null is NULL
        for (const QVariant &v : QVariantList{e.id, e.time, e.user, e.action, e.orderNo, e.bin, fromBin})
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// What the filter lets through, worked out entry by entry: the ids, newest first.
QList<qint64> expectedIds(const std::vector<HistoryEntry> &entries, const HistoryFilter &f)
{
    std::vector<HistoryEntry> kept;
    const QString bin = f.bin.trimmed().toUpper();
    for (const HistoryEntry &e : entries) {
        const QDate day = dayOf(e.time);
        if ((f.from.isValid() && day < f.from) || (f.to.isValid() && day > f.to) ||
            (!bin.isEmpty() && e.bin != bin && e.fromBin != bin) || !e.orderNo.startsWith(f.orderNo) ||
            (!f.user.isEmpty() && e.user != f.user))
            continue;
        kept.push_back(e);
    }
    std::sort(kept.begin(), kept.end(), [](const HistoryEntry &a, const HistoryEntry &b) {
        return a.time != b.time ? a.time > b.time : a.id > b.id;
    });
    QList<qint64> ids;
    for (const HistoryEntry &e : kept)
        ids.append(e.id);
    return ids;
}

void addFilters()
{
    QTest::addColumn<HistoryFilter>("filter");
    const QDate first = dayOf(kFirstTime);
    QTest::newRow("none") << HistoryFilter{};
    QTest::newRow("dates") << HistoryFilter{first.addDays(3), first.addDays(9), {}, {}, {}};
    QTest::newRow("bin") << HistoryFilter{{}, {}, QStringLiteral("B8"), {}, {}};
    QTest::newRow("bin typed in lower case") << HistoryFilter{{}, {}, QStringLiteral("c2"), {}, {}};
    QTest::newRow("order number") << HistoryFilter{{}, {}, {}, QStringLiteral("SO-13"), {}};
    QTest::newRow("user") << HistoryFilter{{}, {}, {}, {}, QStringLiteral("u1")};
    QTest::newRow("bin and user") << HistoryFilter{{}, {}, QStringLiteral("A1"), {}, QStringLiteral("u2")};
    QTest::newRow("all") << HistoryFilter{first, first.addDays(20), QStringLiteral("B8"), QStringLiteral("SO-1"),
                                          QStringLiteral("u1")};
}

// The ids the model shows, every page fetched, pageSize entries to a page.
QList<qint64> pagedIds(const QSqlDatabase &db, const HistoryFilter &filter, int pageSize)
{
    HistoryModel model;
    model.setDatabase([db] { return db; });
    model.setPageSize(pageSize);
    model.setFilter(filter);
    while (model.canFetchMore())
        model.fetchMore();
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.entry(row).id);
    if (!model.errorText().isEmpty())
        qWarning() << model.errorText();
    return ids;
}

// The order numbers (column 4) of the export, row by row, read chunk entries at a time.
QStringList exportedOrderNos(const QSqlDatabase &db, const HistoryFilter &filter, int chunk)
{
    const ExportSource source = historyExportSource([db] { return db; }, filter, chunk);
    QStringList orderNos;
    std::vector<ExportCell> cells;
    QString error;
    while (source.next(&cells, &error))
        orderNos.append(cells.at(3).text);
    if (!error.isEmpty())
        qWarning() << error;
    return orderNos;
}

QStringList orderNosOf(const std::vector<HistoryEntry> &entries, const QList<qint64> &ids)
{
    QStringList orderNos;
    for (qint64 id : ids)
        orderNos.append(entries[static_cast<size_t>(id - 1)].orderNo);
    return orderNos;
}

QStringList queryPlan(const QSqlDatabase &db, const HistoryQuery &query)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + query.sql);
    for (const QVariant &v : query.values)
        q.addBindValue(v);
    if (!q.exec())
        return {q.lastError().text()};
    QStringList details;
    while (q.next())
        details.append(q.value(3).toString());
    return details;
}

QStringList indexesOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '操作记录' ORDER BY 1"));
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

} // namespace

class TestHistoryQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesGiveWhatTheFilterLetsThrough_data() { addFilters(); }
    void pagesGiveWhatTheFilterLetsThrough()
    {
        QFETCH(HistoryFilter, filter);
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        const std::vector<HistoryEntry> entries = sampleEntries();
        QVERIFY(insertEntries(store.database(), entries));
        const QList<qint64> expected = expectedIds(entries, filter);
        QVERIFY(!expected.isEmpty());
        // Small pages and chunks, so that many boundaries fall between entries of one time.
        for (int size : {1, 4, 200})
            QCOMPARE(pagedIds(store.database(), filter, size), expected);
        for (int chunk : {1, 7, 2000})
            QCOMPARE(exportedOrderNos(store.database(), filter, chunk), orderNosOf(entries, expected));
        QCOMPARE(historyCount(store.database(), filter), qint64(expected.size()));
    }

    // A start of an order number that matches many entries: its pages are looked for down the time
    // index first. Whether the walk finds a whole page, ends short of one or runs out of history,
    // the pages are those of the sorted read.
    void broadOrderNumberPagesWalkTheTime()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        const std::vector<HistoryEntry> entries = sampleEntries();
        QVERIFY(insertEntries(store.database(), entries));
        const QDate first = dayOf(kFirstTime);
        for (const HistoryFilter &filter :
             {HistoryFilter{{}, {}, {}, QStringLiteral("SO-1"), {}},
              HistoryFilter{{}, {}, {}, QStringLiteral("SO-13"), {}},
              HistoryFilter{first.addDays(3), first.addDays(9), {}, QStringLiteral("SO-1"), {}}}) {
            const QList<qint64> expected = expectedIds(entries, filter);
            for (const PrefixWalk walk : {PrefixWalk{2, 3}, PrefixWalk{2, 10}, PrefixWalk{2, 1000}, PrefixWalk{}}) {
                for (int size : {1, 4, 200}) {
                    QList<qint64> ids;
                    std::vector<HistoryEntry> page;
                    QString error;
                    do {
                        const HistoryEntry after = page.empty() ? HistoryEntry{} : page.back();
                        page.clear();
                        QVERIFY2(readHistoryPage(store.database(), filter, ids.isEmpty() ? nullptr : &after, size,
                                                 &page, &error, walk),
                                 qPrintable(error));
                        for (const HistoryEntry &e : page)
                            ids.append(e.id);
                    } while (page.size() == static_cast<size_t>(size));
                    QCOMPARE(ids, expected);
                }
            }
        }
    }

    // Each filter's page is read through an index: a search, never a scan of the table, and the
    // next page by keyset, never by an offset that grows with each page.
    void everyFilterReadsByIndex_data() { addFilters(); }
    void everyFilterReadsByIndex()
    {
        QFETCH(HistoryFilter, filter);
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QVERIFY(insertEntries(store.database(), sampleEntries()));
        HistoryEntry last;
        last.id = 40;
        last.time = kFirstTime + 6.5;
        const HistoryEntry *pages[] = {nullptr, &last};
        for (const HistoryEntry *after : pages) {
            const HistoryQuery query = historyPageQuery(filter, after, 200);
            QVERIFY(!query.sql.contains(QStringLiteral("OFFSET"), Qt::CaseInsensitive));
            const QStringList plan = queryPlan(store.database(), query);
            const bool firstPageOfAll = !after && QTest::currentDataTag() == QByteArray("none");
            for (const QString &step : plan) {
                if (!step.contains(QStringLiteral("操作记录")))
                    continue;       // the merge of a bin's two branches
                if (firstPageOfAll) // the newest entries, straight down the time index
                    QVERIFY2(step.contains(QStringLiteral("INDEX 操作记录_时间")), qPrintable(plan.join(u'|')));
                else
                    QVERIFY2(
                        step.startsWith(QStringLiteral("SEARCH ")) &&
                            (step.contains(QStringLiteral("INDEX")) || step.contains(QStringLiteral("PRIMARY KEY"))),
                        qPrintable(plan.join(u'|')));
            }
            QVERIFY2(plan.join(u'|').contains(QStringLiteral("操作记录")), qPrintable(plan.join(u'|')));
        }
    }

    // Every user the history names, however old their entries, in a few index lookups each.
    void usersOfTheHistory()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QCOMPARE(historyUsers(store.database()), QStringList());
        std::vector<HistoryEntry> entries = sampleEntries();
        entries.front().user = QStringLiteral("林"); // the oldest entry's alone, 10 000 entries back
        QVERIFY(insertEntries(store.database(), entries));
        QSqlQuery q(store.database());
        QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                                      "INSERT INTO \"操作记录\" (\"时间\", \"用户\") SELECT 40000 + i, 'u0' FROM n")));
        const QStringList all{QStringLiteral("u0"), QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("林")};
        QCOMPARE(historyUsers(store.database()), all);
        QCOMPARE(historyUsers(store.database(), 2), all.mid(0, 2));
    }

    void olderFileGainsTheIndexes()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        QStringList made;
        {
            OrderStore store;
            QCOMPARE(store.open(path), OrderStore::Status::Open);
            made = indexesOf(store.database());
            for (const char *name : {"操作记录_库位", "操作记录_原库位", "操作记录_用户"}) {
                QVERIFY2(made.contains(QString::fromUtf8(name)), name);
                QSqlQuery q(store.database());
                QVERIFY(q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString::fromUtf8(name))));
            }
        }
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        QCOMPARE(indexesOf(store.database()), made);
        QCOMPARE(storeSchemaVersion(store.database()), kStoreVersion);
        QVERIFY(ensureHistoryIndexes(store.database())); // nothing left to make
    }

    // A server store has its indexes from the start. Opening one builds none (on a large store
    // that would outlast the connection's time limit): --setup-server gives a store made by an
    // older program those it lacks.
    void serverIndexesComeWithTheStore()
    {
        testenv::ServerDatabase server;
        SKIP_WITHOUT_SERVER(server);
        const QStringList all = {QStringLiteral("操作记录_库位"),       QStringLiteral("操作记录_原库位"),
                                 QStringLiteral("操作记录_用户"),       QStringLiteral("操作记录_库位用户"),
                                 QStringLiteral("操作记录_原库位用户"), QStringLiteral("库位数据_订单号"),
                                 QStringLiteral("库位数据_型号"),       QStringLiteral("库位数据_已删除")};
        auto present = [&all](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT indexname FROM pg_indexes"));
            QStringList names;
            while (q.next())
                if (all.contains(q.value(0).toString()))
                    names.append(q.value(0).toString());
            names.sort();
            return names;
        };
        QStringList sorted = all;
        sorted.sort();
        {
            OrderStore store;
            QCOMPARE(store.open(server.locator()), OrderStore::Status::Open);
            QCOMPARE(present(store.database()), sorted);
            QSqlQuery q(store.database());
            QVERIFY(q.exec(QStringLiteral("DROP INDEX \"操作记录_库位用户\"; DROP INDEX \"库位数据_型号\"")));
        }
        OrderStore store;
        QCOMPARE(store.open(server.locator()), OrderStore::Status::Open);
        QCOMPARE(present(store.database()).size(), all.size() - 2);
        QString error;
        QVERIFY2(setUpServer(server.locator(), &error), qPrintable(error));
        QCOMPARE(present(store.database()), sorted);
    }

    // A server store's pages and count are those of the file.
    void serverReadsTheSame()
    {
        testenv::ServerDatabase server;
        SKIP_WITHOUT_SERVER(server);
        OrderStore store;
        QCOMPARE(store.open(server.locator()), OrderStore::Status::Open);
        const std::vector<HistoryEntry> entries = sampleEntries();
        QVERIFY(insertEntries(store.database(), entries));
        const QDate first = dayOf(kFirstTime);
        const HistoryFilter filters[] = {
            {},
            {{}, {}, QStringLiteral("b8"), {}, {}},
            {first, first.addDays(20), QStringLiteral("B8"), QStringLiteral("SO-1"), QStringLiteral("u1")},
        };
        for (const HistoryFilter &filter : filters) {
            const QList<qint64> expected = expectedIds(entries, filter);
            QCOMPARE(pagedIds(store.database(), filter, 4), expected);
            QCOMPARE(exportedOrderNos(store.database(), filter, 7), orderNosOf(entries, expected));
            QCOMPARE(historyCount(store.database(), filter), qint64(expected.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestHistoryQuery)
#include "test_historyquery.moc"
