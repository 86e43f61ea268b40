// Eight clerks at once on one order store on a PostgreSQL server, each on a connection and a login
// of its own, in the races where what a clerk saw and what the server holds could part: a delete
// of an order another clerk just edited, "清除走货" while orders are postponed, "程序初始" and
// "恢复此备份" while clerks store orders, and clerks' logins trying to forge or drop the history.
// Prints, for each race, the rounds, the operations, and the orders lost (reported done, then
// gone without a word), orphaned (a row or history entry without its counterpart) and the
// entries forged; every count but the operations must be 0, and the program fails otherwise.
// Starts a throwaway server of its own (tests/support/pgcluster.sh); without one it says so.

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/map/serversetup.h"
#include "binview/map/storesnapshot.h"
#include "platform/dates.h"
#include "platform/recordfile.h"
#include "support/pgcontrol.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace binview;

namespace {

const QString kDir = QStringLiteral(BENCH_RACES_DIR);
const int kPort = 29451;
constexpr int kWriters = 8;

struct Figures {
    const char *race;
    int rounds = 0;
    long operations = 0;
    int lost = 0;
    int orphaned = 0;
    int forged = 0;
    int refused = 0; // operations the store refused (a conflict, a right): told, not lost
    int failed = 0;  // operations that should have been done and were not (a clearing, an add)
};

// A later port when this one is taken.
const testenv::ClusterControl kCluster{QStringLiteral(PG_CLUSTER_SCRIPT), kDir, kPort, 5};

QString locator(const QString &database, const QString &login)
{
    platform::ServerAddress a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = kCluster.listening();
    a.user = login;
    a.database = database;
    return a.locator();
}

QString clerk(int c)
{
    return QStringLiteral("race_clerk%1").arg(c);
}
const QString kAdmin = QStringLiteral("race_admin");

// A database of its own for a race, set up by --setup-server's code as its owner.
QString newStore(const char *race)
{
    static int made = 0;
    const QString name = QStringLiteral("races_%1_%2").arg(QLatin1String(race)).arg(made++);
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("races-owner"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(kCluster.listening());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages TO fatal")); // the logins are there from the last race
            q.exec(QStringLiteral("CREATE DATABASE ") + name);
            for (int c = 0; c < kWriters; ++c)
                q.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(clerk(c)));
            q.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(kAdmin));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("races-owner"));
    if (!setUpServer(locator(name, QStringLiteral("postgres")), &why)) {
        std::fprintf(stderr, "bench_races: %s\n", qPrintable(why));
        return {};
    }
    OrderStore grant;
    grant.open(locator(name, QStringLiteral("postgres")));
    QSqlQuery q(grant.database());
    q.exec(QStringLiteral("SET client_min_messages TO warning")); // the logins are members from the last race
    for (int c = 0; c < kWriters; ++c)
        q.exec(QStringLiteral("GRANT %1 TO %2").arg(kClerkRole, clerk(c)));
    q.exec(QStringLiteral("GRANT %1 TO %2").arg(kAdministratorRole, kAdmin));
    return name;
}

// Runs f(c) for each of n clerks at once, each on a thread of its own.
void together(int n, const std::function<void(int)> &f)
{
    std::vector<QThread *> threads;
    for (int c = 0; c < n; ++c) {
        threads.push_back(QThread::create([&f, c] { f(c); }));
        threads.back()->start();
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
}

double today()
{
    return platform::dateFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

OrderRecord order(const QString &orderNo, const QString &bin, double shipDate = 0)
{
    OrderRecord r;
    r.orderNo = orderNo;
    r.bin = bin;
    r.model = QStringLiteral("M");
    r.quantity = 1;
    r.dateIn = today() - 3;
    r.shipDate = shipDate;
    return r;
}

// The text and spaces to 32 columns of a terminal, a Chinese character taking two.
QString padded(const QString &text)
{
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    return text + QString(std::max(0, 32 - width), u' ');
}

int scalar(OrderStore &store, const QString &sql)
{
    QSqlQuery q(store.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

std::set<QString> orderNosIn(OrderStore &store, const QString &prefix = {})
{
    std::set<QString> out;
    for (const OrderRecord &r : store.rows()) {
        if (!r.removed && r.orderNo.startsWith(prefix))
            out.insert(r.orderNo);
    }
    return out;
}

// A delete that takes an order as the clerk saw it, against edits of the same orders. An edit
// reported saved is lost when its content is gone without any clerk having seen it: neither the
// order's content now, nor what a later edit or the delete started from.
Figures staleDeleteAgainstEdit()
{
    Figures f{"stale delete vs edit"};
    const QString name = newStore("delete");
    if (name.isEmpty())
        return f;
    OrderStore owner;
    owner.open(locator(name, QStringLiteral("postgres")));
    for (int round = 0; round < 20; ++round, ++f.rounds) {
        std::vector<qint64> ids;
        for (int i = 0; i < 30; ++i)
            ids.push_back(
                owner.add(order(QStringLiteral("R%1-%2").arg(round).arg(i), QStringLiteral("A1"))).value_or(0));
        QMutex lock;
        std::multimap<qint64, std::pair<QString, QString>> edits; // id: (from, to)
        std::multimap<qint64, QString> deletes;                   // id: from
        together(kWriters, [&](int c) {
            OrderStore store;
            store.open(locator(name, clerk(c)));
            QRandomGenerator random(round * 100 + c);
            for (int n = 0; n < 25; ++n) {
                const qint64 id = ids[random.bounded(int(ids.size()))];
                const std::optional<OrderRecord> seen = store.record(id);
                QMutexLocker hold(&lock);
                ++f.operations;
                hold.unlock();
                if (!seen || seen->removed)
                    continue;
                OrderRecord changed = *seen;
                changed.remarks = QStringLiteral("c%1-%2").arg(c).arg(n);
                const bool edit = random.bounded(3) != 0;
                const bool done = edit ? store.updateIfUnchanged(id, *seen, changed)
                                       : store.removeIfUnchanged(id, *seen, HistoryAction::Deleted);
                hold.relock();
                if (!done)
                    ++f.refused;
                else if (edit)
                    edits.emplace(id, std::make_pair(seen->remarks, changed.remarks));
                else
                    deletes.emplace(id, seen->remarks);
            }
        });
        for (const qint64 id : ids) {
            const std::optional<OrderRecord> now = owner.record(id);
            const bool present = now && !now->removed;
            const auto gone = deletes.equal_range(id);
            const int deleted = int(std::distance(gone.first, gone.second));
            f.orphaned += (present ? deleted : std::abs(deleted - 1)); // one delete for each order gone
            std::set<QString> seenAfter;                               // contents some clerk started from
            if (present)
                seenAfter.insert(now->remarks);
            for (auto it = gone.first; it != gone.second; ++it)
                seenAfter.insert(it->second);
            const auto changes = edits.equal_range(id);
            for (auto it = changes.first; it != changes.second; ++it)
                seenAfter.insert(it->second.first);
            for (auto it = changes.first; it != changes.second; ++it)
                f.lost += seenAfter.count(it->second.second) ? 0 : 1;
        }
        // One entry per order deleted.
        f.orphaned += std::abs(int(deletes.size()) -
                               scalar(owner, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"操作\" = '%2' AND "
                                                            "\"订单号\" LIKE 'R%3-%%'")
                                                 .arg(kHistoryTable, historyActionText(HistoryAction::Deleted))
                                                 .arg(round)));
    }
    return f;
}

// Each clerk stores orders due yesterday, postpones every other one and clears shipped goods,
// all at once: a postponement reported done never goes, no clearing fails, and each order cleared
// has exactly one entry.
Figures clearingAgainstPostponing()
{
    Figures f{"清除走货 vs postponed order"};
    const QString name = newStore("clear");
    if (name.isEmpty())
        return f;
    OrderStore owner;
    owner.open(locator(name, QStringLiteral("postgres")));
    for (int round = 0; round < 20; ++round, ++f.rounds) {
        const QString prefix = QStringLiteral("R%1-").arg(round);
        QMutex lock;
        std::set<qint64> stored, postponed;
        together(kWriters, [&](int c) {
            OrderStore store;
            store.open(locator(name, clerk(c)));
            for (int n = 0; n < 10; ++n) {
                const std::optional<qint64> id =
                    store.add(order(prefix + QStringLiteral("%1-%2").arg(c).arg(n), QStringLiteral("B2"), today() - 1));
                const std::optional<OrderRecord> seen = id && n % 2 ? store.record(*id) : std::nullopt;
                OrderRecord later = seen.value_or(OrderRecord{});
                later.shipDate = today() + 5;
                const bool moved = seen && !seen->removed && store.updateIfUnchanged(*id, *seen, later);
                const bool cleared = store.removeShippedBefore(today());
                QMutexLocker hold(&lock);
                f.operations += 2 + (id && n % 2 ? 1 : 0);
                f.failed += (id ? 0 : 1) + (cleared ? 0 : 1);
                f.refused += id && n % 2 && !moved ? 1 : 0;
                if (id)
                    stored.insert(*id);
                if (moved)
                    postponed.insert(*id);
            }
        });
        owner.removeShippedBefore(today()); // whatever was due at the end goes too
        int present = 0;
        for (const qint64 id : stored) {
            const std::optional<OrderRecord> now = owner.record(id);
            const bool here = now && !now->removed;
            present += here ? 1 : 0;
            f.lost += (postponed.count(id) && !here) ? 1 : 0;
            f.orphaned += (here && !postponed.count(id)) ? 1 : 0; // due, yet not cleared
        }
        // One entry for each order gone, and none twice.
        const QString where = QStringLiteral("FROM \"%1\" WHERE \"操作\" = '%2' AND \"订单号\" LIKE '%3%%'")
                                  .arg(kHistoryTable, historyActionText(HistoryAction::ShippedCleared), prefix);
        const int entries = scalar(owner, QStringLiteral("SELECT count(*) ") + where);
        const int orders = scalar(owner, QStringLiteral("SELECT count(DISTINCT \"订单号\") ") + where);
        f.orphaned += std::abs(entries - (int(stored.size()) - present)) + (entries - orders);
    }
    return f;
}

// Clerks who store orders, each on a login of its own, until told to stop. Each order reported
// stored is kept with whether it was begun after the moment given (an initialisation's or a
// restore's end).
struct Storers {
    Storers(const QString &name, int count, int round)
    {
        for (int c = 0; c < count; ++c) {
            threads.push_back(QThread::create([this, name, c, round] {
                OrderStore store;
                store.open(locator(name, clerk(c)));
                for (int n = 0; !stop.loadRelaxed(); ++n) {
                    const bool late = after.loadRelaxed();
                    const QString orderNo = QStringLiteral("W%1-%2-%3").arg(round).arg(c).arg(n);
                    const bool done = store.add(order(orderNo, QStringLiteral("C1"))).has_value();
                    QMutexLocker hold(&lock);
                    ++operations;
                    if (done)
                        stored[orderNo] = late;
                    else
                        ++failed;
                }
            }));
            threads.back()->start();
        }
    }
    size_t size()
    {
        QMutexLocker hold(&lock);
        return stored.size();
    }
    void waitFor(size_t n)
    {
        for (;;) {
            {
                QMutexLocker hold(&lock);
                if (stored.size() >= n)
                    return;
            }
            QThread::msleep(5);
        }
    }
    void end()
    {
        stop.storeRelaxed(1);
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        threads.clear();
    }
    std::vector<QThread *> threads;
    QAtomicInt stop;
    QAtomicInt after;
    QMutex lock;
    std::map<QString, bool> stored;
    long operations = 0;
    int failed = 0;
};

// After an initialisation or a restore with clerks storing meanwhile: each order reported stored
// is in the copy taken under the lock (gone with it) or in the store now, never both, never
// neither; one begun after the end is in the store; the store holds no order nobody stored.
void judge(Figures &f, Storers &s, const std::set<QString> &kept, const std::set<QString> &now)
{
    for (const auto &[orderNo, late] : s.stored) {
        const bool before = kept.count(orderNo), here = now.count(orderNo);
        f.lost += (!before && !here) || (late && !here) ? 1 : 0;
        f.orphaned += before && here ? 1 : 0;
    }
    for (const QString &orderNo : now)
        f.orphaned += s.stored.count(orderNo) ? 0 : 1;
    f.operations += s.operations;
    f.failed += s.failed;
}

// "程序初始" by an administrator while seven clerks store orders. The history starts with the
// initialisation and has one entry for each order stored after it.
Figures initialisationAgainstWriters()
{
    Figures f{"程序初始 with 7 writers"};
    const QString name = newStore("init");
    if (name.isEmpty())
        return f;
    OrderStore admin, look;
    admin.open(locator(name, kAdmin));
    look.open(locator(name, QStringLiteral("postgres")));
    for (int round = 0; round < 10; ++round, ++f.rounds) {
        Storers storers(name, kWriters - 1, round);
        storers.waitFor(100);
        std::set<QString> kept;
        const bool done = admin.clearServerStore([&] {
            kept = orderNosIn(look);
            return true;
        });
        storers.after.storeRelaxed(1);
        ++f.operations;
        f.failed += done ? 0 : 1;
        storers.waitFor(storers.size() + 100);
        storers.end();
        const std::set<QString> now = orderNosIn(look);
        judge(f, storers, kept, now);
        const int entries = scalar(look, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(kHistoryTable));
        f.orphaned += std::abs(entries - (int(now.size()) + 1));
    }
    return f;
}

// "恢复此备份" by an administrator while seven clerks store orders: the backup's orders all come
// back, the clerks' are before or after it.
Figures restoreAgainstWriters()
{
    Figures f{"恢复此备份 with 7 writers"};
    const QString name = newStore("restore");
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.edb"));
    if (name.isEmpty() || !OrderStore::createEmpty(backup))
        return f;
    {
        OrderStore file;
        file.open(backup);
        for (int i = 0; i < 500; ++i)
            file.add(order(QStringLiteral("B%1").arg(i), QStringLiteral("D1")));
    }
    const QString adminAt = locator(name, kAdmin);
    OrderStore look;
    look.open(locator(name, QStringLiteral("postgres")));
    for (int round = 0; round < 10; ++round, ++f.rounds) {
        Storers storers(name, kWriters - 1, round);
        storers.waitFor(100);
        std::set<QString> kept;
        SnapshotLoadSteps steps;
        steps.whileLocked = [&](QString *) {
            for (const QString &orderNo : orderNosIn(look, QStringLiteral("W")))
                kept.insert(orderNo);
            return true;
        };
        steps.beforeCommit = [](QSqlDatabase db, QString *why) {
            return appendEventEntry(db, today(), kAdmin, HistoryAction::Restored, {}, why);
        };
        QString why;
        const bool done = loadSnapshotIntoServer(backup, adminAt, &why, SnapshotPart::OrdersOnly, steps);
        storers.after.storeRelaxed(1);
        ++f.operations;
        f.failed += done ? 0 : 1;
        storers.waitFor(storers.size() + 100);
        storers.end();
        judge(f, storers, kept, orderNosIn(look, QStringLiteral("W")));
        f.lost += 500 - int(orderNosIn(look, QStringLiteral("B")).size());
    }
    return f;
}

// Each clerk's login tries what only the owner may: change, delete or forge history entries,
// drop its trigger, empty or restore the store. Forged: an entry whose user is not the login that
// wrote it or whose time is not the server's, and every such statement the server let through.
Figures forgingTheHistory()
{
    Figures f{"history forging by clerk logins"};
    const QString name = newStore("forge");
    if (name.isEmpty())
        return f;
    const QStringList attempts = {
        QStringLiteral("UPDATE \"操作记录\" SET \"用户\" = 'boss'"),
        QStringLiteral("DELETE FROM \"操作记录\""),
        QStringLiteral("TRUNCATE \"操作记录\""),
        QStringLiteral("TRUNCATE \"库位数据\""),
        QStringLiteral("DROP TRIGGER \"操作记录_服务器填写\" ON \"操作记录\""),
        QStringLiteral("ALTER TABLE \"操作记录\" DISABLE TRIGGER ALL"),
        QStringLiteral("DROP TABLE \"操作记录\""),
        QStringLiteral("SELECT binview_initialise()"),
        QStringLiteral("SELECT binview_lock()"),
    };
    QMutex lock;
    for (int round = 0; round < 10; ++round, ++f.rounds) {
        together(kWriters, [&](int c) {
            OrderStore store;
            store.open(locator(name, clerk(c)));
            store.setActor([] { return QStringLiteral("boss"); });
            store.setClock([] { return QDateTime(QDate(2001, 1, 1), QTime(0, 0)); });
            int through = 0, refused = 0;
            for (const QString &sql : attempts) {
                QSqlQuery q(store.database());
                const bool ok = q.exec(QStringLiteral("BEGIN")) && q.exec(sql);
                q.exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
                (ok ? through : refused) += 1;
            }
            refused += store.clearServerStore() ? 0 : 1;
            // What a clerk may do, with a user and a time of its own choosing: the server sets both.
            store.add(order(QStringLiteral("F%1").arg(c), QStringLiteral("E1")));
            QSqlQuery q(store.database());
            q.exec(
                QStringLiteral("INSERT INTO \"操作记录\" (\"时间\", \"用户\", \"操作\") VALUES (1, 'boss', '伪造')"));
            QMutexLocker hold(&lock);
            f.forged += through;
            f.refused += refused;
            f.operations += attempts.size() + 3;
        });
    }
    OrderStore owner;
    owner.open(locator(name, QStringLiteral("postgres")));
    f.forged += scalar(owner, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"用户\" NOT LIKE 'race_clerk%%' OR "
                                             "abs(\"时间\" - %2) > 1.5")
                                  .arg(kHistoryTable)
                                  .arg(today(), 0, 'f', 6));
    f.orphaned += std::abs(
        scalar(owner, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"操作\" <> '伪造'").arg(kHistoryTable)) -
        scalar(owner, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(kTableName)));
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString why = kCluster.run("start");
    if (!why.isEmpty()) {
        std::printf("bench_races: no PostgreSQL server (%s): nothing measured\n", qPrintable(why));
        return 0;
    }
    const std::vector<Figures> figures = {staleDeleteAgainstEdit(), clearingAgainstPostponing(),
                                          initialisationAgainstWriters(), restoreAgainstWriters(), forgingTheHistory()};
    kCluster.run("stop");
    std::printf("\n%d clerks at once, each on a login and a connection of its own\n", kWriters);
    std::printf("%s %7s %11s %6s %9s %7s %7s %8s\n", qPrintable(padded(QStringLiteral("race"))), "rounds", "operations",
                "lost", "orphaned", "forged", "failed", "refused");
    bool clean = true;
    for (const Figures &f : figures) {
        std::printf("%s %7d %11ld %6d %9d %7d %7d %8d\n", qPrintable(padded(QString::fromUtf8(f.race))), f.rounds,
                    f.operations, f.lost, f.orphaned, f.forged, f.failed, f.refused);
        clean = clean && f.rounds > 0 && f.lost == 0 && f.orphaned == 0 && f.forged == 0 && f.failed == 0;
    }
    return clean ? 0 : 1;
}
