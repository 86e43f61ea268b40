// Two clerks' stores on one store: a removal takes only what its clerk saw, and clearing shipped
// goods chooses its records in the store. The cases run on a store file and on a PostgreSQL
// server; the race under eight writers runs on the server.

#include "binview/map/orderhistory.h"
#include "binview/map/storesnapshot.h"
#include "map/storecases.h"

#include <QAtomicInt>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <set>

namespace {

const double kToday = day(2008, 6, 26);

// The action and order number of each history entry, in order.
QStringList entries(OrderStore &store)
{
    QStringList out;
    QSqlQuery q(store.database());
    q.exec(QStringLiteral("SELECT \"操作\", \"订单号\" FROM \"%1\" ORDER BY id").arg(kHistoryTable));
    while (q.next())
        out.append(q.value(0).toString() + u' ' + q.value(1).toString());
    return out;
}

OrderRecord shipping(const QString &orderNo, const QString &bin, double shipDate)
{
    OrderRecord r = order(orderNo, bin);
    r.shipDate = shipDate;
    return r;
}

// Clerks who store orders, each on a connection of its own, until told to stop; the order
// numbers each store reported stored are kept.
class Writers {
public:
    Writers(const QString &path, int count)
    {
        for (int c = 0; c < count; ++c) {
            threads_.push_back(QThread::create([this, path, c] {
                OrderStore store;
                store.open(path);
                for (int n = 0; !stop_.loadRelaxed(); ++n) {
                    const QString orderNo = QStringLiteral("W%1-%2").arg(c).arg(n);
                    if (store.add(shipping(orderNo, QStringLiteral("C1"), 0))) {
                        QMutexLocker hold(&lock_);
                        stored_.insert(orderNo);
                    }
                }
            }));
            threads_.back()->start();
        }
    }
    ~Writers() { stop(); }
    // Waits until n more orders are stored than now.
    bool waitFor(size_t n)
    {
        const size_t target = stored().size() + n;
        return QTest::qWaitFor([&] { return stored().size() >= target; }, 20000);
    }
    std::set<QString> stop()
    {
        stop_.storeRelaxed(1);
        for (QThread *t : threads_) {
            t->wait();
            delete t;
        }
        threads_.clear();
        return stored();
    }
    std::set<QString> stored()
    {
        QMutexLocker hold(&lock_);
        return stored_;
    }

private:
    std::vector<QThread *> threads_;
    QAtomicInt stop_;
    QMutex lock_;
    std::set<QString> stored_; // by order number: a restore sets the ids back
};

std::set<QString> orderNosIn(OrderStore &store)
{
    std::set<QString> orderNos;
    for (const OrderRecord &r : store.rows())
        orderNos.insert(r.orderNo);
    return orderNos;
}

} // namespace

class TestOrderStoreClerks : public QObject {
    Q_OBJECT
public:
    explicit TestOrderStoreClerks(bool server) : server_(server) {}

private:
    bool server_;

private Q_SLOTS:
    void initTestCase()
    {
        onServer = server_;
        if (onServer) {
            const testenv::ServerDatabase probe;
            SKIP_WITHOUT_SERVER(probe);
        }
    }
    void cleanup() { databases.clear(); }

    // A removal names the record as its clerk saw it: changed or gone meanwhile, nothing goes
    // and the clerk learns what the record is now; as seen, it goes with one entry.
    void removalTakesOnlyWhatWasSeen_data()
    {
        QTest::addColumn<int>("meanwhile"); // 0 nothing, 1 another clerk edits, 2 another removes
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("told");
        QTest::newRow("unchanged") << 0 << true << QString();
        QTest::newRow("edited meanwhile") << 1 << false << QStringLiteral("另一位改的");
        QTest::newRow("removed meanwhile") << 2 << false << QStringLiteral("已被另一位操作员删除");
    }
    void removalTakesOnlyWhatWasSeen()
    {
        QFETCH(int, meanwhile);
        QFETCH(bool, removed);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        OrderStore mine;
        OrderStore other;
        mine.open(path);
        other.open(path);
        const qint64 id = mine.add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))).value_or(0);
        const qint64 neighbour = mine.add(order(QStringLiteral("SO-2"), QStringLiteral("A1"))).value_or(0);
        const OrderRecord seen = mine.record(id).value();
        if (meanwhile == 1)
            QVERIFY(other.setModel(id, QStringLiteral("另一位改的")));
        if (meanwhile == 2)
            QVERIFY(other.removeIfUnchanged(id, seen, HistoryAction::Deleted));
        const QStringList before = entries(mine);
        QCOMPARE(mine.removeIfUnchanged(id, seen, HistoryAction::BinCleared), removed);
        QCOMPARE(mine.conflict(), !removed);
        QVERIFY2(mine.errorText().contains(told), qPrintable(mine.errorText()));
        const std::optional<OrderRecord> now = mine.record(id);
        QCOMPARE(bool(now), meanwhile == 1);
        if (now)
            QCOMPARE(now->model, QStringLiteral("另一位改的"));
        QVERIFY(mine.record(neighbour)); // the bin's other order stays
        QCOMPARE(entries(mine), removed ? before + QStringList{QStringLiteral("清空库位 SO-1")} : before);
    }

    // Clearing shipped goods takes what is due when it writes: an order another clerk postponed
    // after this clerk looked stays, one another clerk set due goes; each gone has one entry.
    void clearingShippedChoosesInTheStore()
    {
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        OrderStore mine;
        OrderStore other;
        mine.open(path);
        other.open(path);
        const double yesterday = kToday - 1;
        for (const OrderRecord &r : {shipping(QStringLiteral("昨天"), QStringLiteral("A1"), yesterday),
                                     shipping(QStringLiteral("上月"), QStringLiteral("B2"), day(2008, 5, 26)),
                                     shipping(QStringLiteral("今天"), QStringLiteral("C3"), kToday),
                                     shipping(QStringLiteral("待定"), QStringLiteral("C3"), 0),
                                     shipping(QStringLiteral("推迟"), QStringLiteral("D4"), yesterday),
                                     shipping(QStringLiteral("提前"), QStringLiteral("E5"), kToday + 3)})
            QVERIFY(mine.add(r));
        const std::vector<OrderRecord> seen = mine.rows();
        QVERIFY(other.setShipDate(seen[4].id, kToday + 7));
        QVERIFY(other.setShipDate(seen[5].id, yesterday - 2));
        const qsizetype before = entries(mine).size();
        QStringList bins;
        QVERIFY2(mine.removeShippedBefore(kToday + 0.75, &bins), qPrintable(mine.errorText()));
        QCOMPARE(bins, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("E5")}));
        QStringList left;
        for (const OrderRecord &r : other.rows())
            left.append(r.orderNo);
        QCOMPARE(left, (QStringList{QStringLiteral("今天"), QStringLiteral("待定"), QStringLiteral("推迟")}));
        QCOMPARE(entries(mine).mid(before),
                 (QStringList{QStringLiteral("清除走货 昨天"), QStringLiteral("清除走货 上月"),
                              QStringLiteral("清除走货 提前")}));
        // Nothing due: nothing goes, nothing is written.
        QVERIFY(mine.removeShippedBefore(kToday, &bins));
        QVERIFY(bins.isEmpty());
        QCOMPARE(entries(mine).size(), before + 3);
    }

    // Eight clerks at once on the server: each stores orders due yesterday and postpones some,
    // while each also clears shipped goods. A postponement reported done is never lost, no
    // clearing fails, and every order gone has exactly one entry.
    void eightClerksClearAndPostpone()
    {
        if (!onServer)
            QSKIP("a matter of concurrent connections");
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        { // the tables, made once before the clerks come
            OrderStore first;
            QCOMPARE(first.open(path), OrderStore::Status::Open);
        }
        constexpr int kClerks = 8;
        constexpr int kRounds = 25;
        QMutex lock;
        std::set<qint64> postponed;
        QAtomicInt added;
        QAtomicInt failedClears;
        QStringList failures;
        std::vector<QThread *> clerks;
        for (int c = 0; c < kClerks; ++c) {
            clerks.push_back(QThread::create([&, c] {
                OrderStore store;
                store.open(path);
                for (int round = 0; round < kRounds; ++round) {
                    const QString bin = QStringLiteral("B%1").arg(c + 1);
                    const std::optional<qint64> id =
                        store.add(shipping(QStringLiteral("%1-%2").arg(c).arg(round), bin, kToday - 1));
                    if (id)
                        added.fetchAndAddRelaxed(1);
                    if (id && round % 2 && store.setShipDate(*id, kToday + 5)) {
                        QMutexLocker hold(&lock);
                        postponed.insert(*id);
                    }
                    if (!store.removeShippedBefore(kToday)) {
                        failedClears.fetchAndAddRelaxed(1);
                        QMutexLocker hold(&lock);
                        failures.append(store.errorText());
                    }
                }
            }));
            clerks.back()->start();
        }
        for (QThread *t : clerks) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        OrderStore check;
        check.open(path);
        std::set<qint64> left;
        for (const OrderRecord &r : check.rows())
            left.insert(r.id);
        int lost = 0;
        for (qint64 id : postponed)
            lost += left.count(id) ? 0 : 1;
        QSqlQuery q(check.database());
        QVERIFY(
            q.exec(QStringLiteral("SELECT count(*), count(DISTINCT \"订单号\") FROM \"%1\" WHERE \"操作\" = '清除走货'")
                       .arg(kHistoryTable)));
        QVERIFY(q.next());
        const int gone = added.loadRelaxed() - static_cast<int>(left.size());
        qInfo("%d stored, %zu postponed, %d cleared, %d lost, %d clearings failed", added.loadRelaxed(),
              postponed.size(), gone, lost, failedClears.loadRelaxed());
        QCOMPARE(lost, 0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(q.value(0).toInt(), gone);
        QCOMPARE(q.value(1).toInt(), gone);
        QCOMPARE(static_cast<int>(left.size()), static_cast<int>(postponed.size()));
    }

    // An initialisation while two clerks store orders: each order reported stored is either in
    // the copy kept before (and gone with the initialisation) or stored after it; the history
    // starts with the initialisation and has an entry for each order after it.
    void initialisationWhileClerksStore()
    {
        if (!onServer)
            QSKIP("a matter of concurrent connections");
        QTemporaryDir dir;
        const QString path = storeIn(dir);
        OrderStore admin;
        QCOMPARE(admin.open(path), OrderStore::Status::Open);
        OrderStore look;
        look.open(path);
        Writers writers(path, 2);
        QVERIFY(writers.waitFor(50));
        std::set<QString> kept;
        QVERIFY2(admin.clearServerStore([&] {
            kept = orderNosIn(look); // the orders as they are once held: what goes
            return true;
        }),
                 qPrintable(admin.errorText()));
        QVERIFY(writers.waitFor(50));
        const std::set<QString> stored = writers.stop();
        const std::set<QString> after = orderNosIn(look);
        std::set<QString> both = kept;
        both.insert(after.begin(), after.end());
        QCOMPARE(both.size(), kept.size() + after.size()); // none in both
        QCOMPARE(both, stored);
        QVERIFY(!after.empty());
        const QStringList history = entries(look);
        QCOMPARE(history.value(0), QStringLiteral("初始化 "));
        QCOMPARE(history.size(), static_cast<qsizetype>(after.size()) + 1);
    }

    // A restore while two clerks store orders: each order reported stored is in the copy kept
    // before the restore, or stored after it; the restore's entry is written with it.
    void restoreWhileClerksStore()
    {
        if (!onServer)
            QSKIP("a matter of concurrent connections");
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("backup.edb"));
        QVERIFY(OrderStore::createEmpty(backup));
        {
            OrderStore file;
            file.open(backup);
            for (int i = 0; i < 20; ++i)
                QVERIFY(file.add(shipping(QStringLiteral("B%1").arg(i), QStringLiteral("D1"), 0)));
        }
        const QString path = storeIn(dir);
        OrderStore look;
        QCOMPARE(look.open(path), OrderStore::Status::Open);
        Writers writers(path, 2);
        QVERIFY(writers.waitFor(50));
        std::set<QString> kept;
        SnapshotLoadSteps steps;
        steps.whileLocked = [&](QString *) {
            kept = orderNosIn(look);
            return true;
        };
        steps.beforeCommit = [](QSqlDatabase db, QString *why) {
            return appendEventEntry(db, kToday, QStringLiteral("admin"), HistoryAction::Restored, {}, why);
        };
        QString why;
        QVERIFY2(loadSnapshotIntoServer(backup, path, &why, SnapshotPart::OrdersOnly, steps), qPrintable(why));
        QVERIFY(writers.waitFor(50));
        const std::set<QString> stored = writers.stop();
        int restored = 0;
        std::set<QString> after;
        for (const OrderRecord &r : look.rows()) {
            if (r.orderNo.startsWith(u'B'))
                ++restored;
            else
                after.insert(r.orderNo);
        }
        QCOMPARE(restored, 20);
        std::set<QString> both = kept;
        both.insert(after.begin(), after.end());
        QCOMPARE(both.size(), kept.size() + after.size());
        QCOMPARE(both, stored);
        // The entry sits between the stores before and those after.
        const QStringList history = entries(look);
        const qsizetype at = history.indexOf(QStringLiteral("恢复备份 "));
        QCOMPARE(at, static_cast<qsizetype>(kept.size()));
        QCOMPARE(history.size(), static_cast<qsizetype>(stored.size()) + 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestOrderStoreClerks onFile(false);
    TestOrderStoreClerks onServerStore(true);
    const int fileFailures = QTest::qExec(&onFile, argc, argv);
    return fileFailures + QTest::qExec(&onServerStore, argc, argv);
}
#include "test_orderstore_clerks.moc"
