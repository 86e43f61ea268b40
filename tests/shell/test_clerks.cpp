// Two clerks' programs, each in its own run folder, on one order store on a PostgreSQL server:
// what one stores shows in the other without a click, and the server keeps them from writing
// over each other.

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/map/colours.h"
#include "binview/map/orderhistory.h"
#include "binview/map/storesettings.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/ordertexts.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/recordfile.h"

#include "support/pgtest.h"
#include "support/testenv.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace binview;

namespace {

// A clerk's program whose settings name the server database.
struct Clerk {
    explicit Clerk(const testenv::ServerDatabase &db) { testenv::nameServer(f, db); }
    Application &app() { return *f.app; }
    testenv::BinviewFixture f;
};

// With BINVIEW_CLERKS_SHOTS naming a folder, the two windows are saved there as pictures.
void shoot(Application &app, const char *name)
{
    const QString folder = qEnvironmentVariable("BINVIEW_CLERKS_SHOTS");
    if (folder.isEmpty())
        return;
    app.mainWindow()->showPage(Page::ZoneC); // zone C
    app.mainWindow()->grab().save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

void trigger(Application &app, const QString &bin, const char *item)
{
    app.orderCommands()->session().currentBin = bin;
    QAction *a = testenv::findAction(app.mainWindow()->binMenu(), QString::fromUtf8(item));
    QVERIFY2(a, item);
    a->trigger();
}

OrderRecord order(const QString &orderNo, const QString &bin)
{
    OrderRecord r;
    r.orderNo = orderNo;
    r.bin = bin;
    r.model = QStringLiteral("M");
    r.quantity = 5;
    r.dateIn = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 1), QTime(0, 0)));
    r.shipDate = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 28), QTime(0, 0))); // in two days: red
    return r;
}

// The changes a store reports, as they come.
struct Reports {
    explicit Reports(OrderStore &store)
    {
        QObject::connect(&store, &OrderStore::changed, &store, [this](const StoreChange &c) { seen.push_back(c); });
    }
    // Waits for n reports of another clerk's change (at most a second) and hands over all come.
    std::vector<StoreChange> next(size_t n)
    {
        // A moment longer: a report too many shows as well.
        if (QTest::qWaitFor([&] { return seen.size() >= n; }, 1000))
            QTest::qWait(50);
        return std::exchange(seen, {});
    }
    std::vector<StoreChange> seen;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A store of the older program's kind: its trigger notifies with an empty text.
void makeOlderTrigger(const testenv::ServerDatabase &db)
{
    QString sql = QStringLiteral("CREATE OR REPLACE FUNCTION \"库位数据_通知\"() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$BEGIN PERFORM pg_notify('binview_orders', ''); RETURN NULL; END$$; "
                                 "COMMENT ON FUNCTION \"库位数据_通知\"() IS NULL; ");
    for (const char *kind : {"新增", "修改", "删除", "清空"})
        sql += QStringLiteral("DROP TRIGGER \"库位数据_通知_%1\" ON \"库位数据\"; ").arg(QString::fromUtf8(kind));
    sql +=
        QStringLiteral("CREATE TRIGGER \"库位数据_通知\" AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON \"库位数据\" "
                       "FOR EACH STATEMENT EXECUTE FUNCTION \"库位数据_通知\"()");
    QCOMPARE(db.exec(sql), QString());
}

} // namespace

class TestClerks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsNameTheServerOwnerOnly()
    {
        testenv::RunFolder run;
        const QString file = run.path(QStringLiteral("set.ini"));
        platform::ServerAddress server;
        server.host = QStringLiteral("db.example");
        server.port = 6543;
        server.database = QStringLiteral("仓库");
        server.user = QStringLiteral("clerk");
        server.password = QStringLiteral("s3cret");
        QVERIFY(writeServerSettings(file, server));
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const std::optional<platform::ServerAddress> read = readServerSettings(file);
        QVERIFY(read);
        QCOMPARE(read->locator(), QStringLiteral("postgresql://clerk@db.example:6543/%E4%BB%93%E5%BA%93"));
        QCOMPARE(read->password, QStringLiteral("s3cret"));
        QVERIFY(!read->locator().contains(QStringLiteral("s3cret")));
        QCOMPARE(platform::ServerAddress::fromLocator(read->locator())->database, QStringLiteral("仓库"));
        // No section: the store file, as always.
        QVERIFY(!readServerSettings(run.path(QStringLiteral("none.ini"))));
        // A section typed in a UTF-8 editor counts as well as one in the code page.
        const QString typed = run.path(QStringLiteral("typed.ini"));
        QVERIFY(
            platform::writeFileAtomic(typed, QStringLiteral("[订单数据库]\n主机=db.example\n数据库=仓库\n").toUtf8()));
        const std::optional<platform::ServerAddress> utf8 = readServerSettings(typed);
        QVERIFY(utf8);
        QCOMPARE(utf8->host, QStringLiteral("db.example"));
        QCOMPARE(utf8->database, QStringLiteral("仓库"));
    }

    void storedInOneShowsInTheOther()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        // A word left in the second clerk's colour table from before: the shared store has no
        // order in that bin, so the map shows it free.
        QVERIFY(setColourWords(b.f.run.path(QStringLiteral("dat/clor.ini")), {QStringLiteral("C3")}, kBlue));
        Application &first = a.f.start();
        Application &second = b.f.start();
        QCOMPARE(testenv::colourOf(second, QStringLiteral("C3")), kGreen);
        QVERIFY2(first.store().isOpen(), qPrintable(first.store().errorText()));
        QVERIFY(second.store().isOpen());
        QVERIFY(a.f.fakes.dialogs.messages.isEmpty());
        // Nothing of the orders is kept in the run folders.
        QVERIFY(!QFileInfo::exists(a.f.run.path(QStringLiteral("库位数据.edb"))));
        const QString bin = QStringLiteral("C1");
        const PackedColour before = second.mainWindow()->zoneTile(bin)->colour();
        const int listed = second.mainWindow()->orderList()->rowCount();
        shoot(second, "second-before");

        QVERIFY(first.store().add(order(QStringLiteral("SO-1"), bin)));
        first.mapRefresh();
        QCOMPARE(testenv::colourOf(first, bin), kRed);
        const PackedColour red = first.mainWindow()->zoneTile(bin)->colour();
        QVERIFY(red != before);
        // Within a second, without a click: the tile, the colour table, the figures, the list.
        QTRY_COMPARE_WITH_TIMEOUT(second.mainWindow()->zoneTile(bin)->colour(), red, 1000);
        QCOMPARE(testenv::colourOf(second, bin), kRed);
        shoot(first, "first-stored");
        shoot(second, "second-after");
        QCOMPARE(second.mainWindow()->orderList()->rowCount(), listed + 1);
        QCOMPARE(second.store().count(), 1);
        QVERIFY(second.mainWindow()->zoneText(2).contains(QStringLiteral("SO-1")) ||
                second.mainWindow()->zoneText(0).contains(QStringLiteral("SO-1")) ||
                second.mainWindow()->zoneText(1).contains(QStringLiteral("SO-1")) ||
                second.mainWindow()->zoneText(3).contains(QStringLiteral("SO-1")) ||
                second.mainWindow()->zoneText(4).contains(QStringLiteral("SO-1")));

        // The history names each clerk's user, on the server for both, and pages and filters there
        // as in a file.
        first.userAccounts().logIn(QStringLiteral("甲"));
        second.userAccounts().logIn(QStringLiteral("乙"));
        QVERIFY(second.store().setRemarks(second.store().rows().front().id, QStringLiteral("b")));
        QTRY_COMPARE_WITH_TIMEOUT(first.store().rows().front().remarks, QStringLiteral("b"), 1000);
        QVERIFY(first.store().add(order(QStringLiteral("SX-2"), QStringLiteral("C2"))));
        HistoryModel history;
        history.setDatabase([&first] { return first.store().database(); });
        history.setPageSize(1);
        history.setFilter(HistoryFilter{{}, {}, {}, QStringLiteral("SO"), {}});
        QCOMPARE(history.errorText(), QString());
        QCOMPARE(history.rowCount(), 1);
        QCOMPARE(history.entry(0).user, QStringLiteral("乙"));
        QVERIFY(history.canFetchMore());
        history.fetchMore();
        QCOMPARE(history.rowCount(), 2);
        QCOMPARE(history.entry(1).action, QStringLiteral("入库"));
        history.fetchMore();
        QCOMPARE(history.rowCount(), 2);

        // The first clerk takes the order out of C1: the bin is free on the second clerk's map too.
        const PackedColour green = second.mainWindow()->zoneTile(QStringLiteral("C3"))->colour();
        QVERIFY(first.store().remove(first.store().rows().front().id));
        QVERIFY(first.store().purge());
        QTRY_COMPARE_WITH_TIMEOUT(second.mainWindow()->zoneTile(bin)->colour(), green, 1000);
        QCOMPARE(testenv::colourOf(second, bin), kGreen);
        QCOMPARE(testenv::colourOf(second, QStringLiteral("C2")), kRed);
    }

    // A stream of changes by another clerk, one every 30 ms, shows on the map while it lasts,
    // not only once it pauses.
    void aStreamOfChangesShowsWhileItLasts()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        a.f.start();
        Application &second = b.f.start();
        OrderStore writer;
        QCOMPARE(writer.open(db.locator()), OrderStore::Status::Open);
        const QString bin = QStringLiteral("C1");
        const PackedColour free = second.mainWindow()->zoneTile(bin)->colour();
        const qint64 id = writer.add(order(QStringLiteral("SO-1"), bin)).value_or(0);
        QElapsedTimer t;
        t.start();
        for (int i = 0; t.elapsed() < 600; ++i) {
            QTest::qWait(30);
            QVERIFY(writer.setRemarks(id, QString::number(i)));
        }
        QVERIFY(second.mainWindow()->zoneTile(bin)->colour() != free);
    }

    // Each committed statement tells the other clerks which records and bins it changed, and
    // which fields; the writer's own store reports its write once, as it made it.
    void anotherClerksChangeNamesItsRecordsAndBins()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        OrderStore writer;
        OrderStore reader;
        QCOMPARE(writer.open(db.locator()), OrderStore::Status::Open);
        QCOMPARE(reader.open(db.locator()), OrderStore::Status::Open);
        Reports own(writer);
        Reports other(reader);
        const qint64 id = writer.add(order(QStringLiteral("SO-1"), QStringLiteral("C1"))).value_or(0);
        QVERIFY(id > 0);
        QVERIFY(writer.setBin(id, QStringLiteral("库2")));
        QVERIFY(writer.setRemarks(id, QStringLiteral("备")));
        OrderRecord edited = *writer.record(id);
        edited.model = QStringLiteral("N");
        edited.shipDate += 1;
        QVERIFY(writer.update(id, edited));
        QVERIFY(writer.remove(id));
        QVERIFY(writer.purge());
        struct Expected {
            QStringList bins;
            int fields;
        };
        const std::vector<Expected> expected = {
            {{QStringLiteral("C1")}, 254},
            {{QStringLiteral("C1"), QStringLiteral("库2")}, 1 << BinCode},
            {{QStringLiteral("库2")}, 1 << Remarks},
            {{QStringLiteral("库2")}, (1 << Model) | (1 << ShipDate)},
            {{QStringLiteral("库2")}, 0}, // marked removed
            {{QStringLiteral("库2")}, 254},
        };
        const std::vector<StoreChange> seen = other.next(expected.size());
        QCOMPARE(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            QVERIFY2(!seen[i].everything, qPrintable(QString::number(i)));
            QCOMPARE(seen[i].ids, std::vector<qint64>{id});
            QCOMPARE(sorted(seen[i].bins), sorted(expected[i].bins));
            QCOMPARE(seen[i].fields, expected[i].fields);
        }
        QCOMPARE(own.seen.size(), expected.size()); // its own reports only, no notice twice

        // A transaction of two statements: two notices, at its commit.
        QVERIFY(writer.beginTransaction());
        const qint64 a = writer.add(order(QStringLiteral("SO-2"), QStringLiteral("A1"))).value_or(0);
        const qint64 b = writer.add(order(QStringLiteral("SO-3"), QStringLiteral("A2"))).value_or(0);
        QTest::qWait(100);
        QVERIFY(other.seen.empty());
        QVERIFY(writer.commitTransaction());
        const std::vector<StoreChange> two = other.next(2);
        QCOMPARE(two.size(), size_t(2));
        QCOMPARE(two[0].ids, std::vector<qint64>{a});
        QCOMPARE(two[1].ids, std::vector<qint64>{b});

        // Many rows in one statement, and the table emptied at once: anything may have changed.
        // A statement that changed no row says nothing.
        for (const QString &sql :
             {QStringLiteral("INSERT INTO \"库位数据\" (\"区域\") SELECT 'B' || g FROM generate_series(1, 1001) g"),
              QStringLiteral("UPDATE \"库位数据\" SET \"备注\" = 'x' WHERE id < 0"),
              QStringLiteral("UPDATE \"库位数据\" SET \"备注\" = 'x' WHERE \"订单号\" = 'SO-2'"),
              QStringLiteral("TRUNCATE \"库位数据\"")})
            QCOMPARE(db.exec(sql), QString());
        const std::vector<StoreChange> bulk = other.next(3);
        QCOMPARE(bulk.size(), size_t(3));
        QVERIFY(bulk[0].everything);
        QCOMPARE(bulk[1].ids, std::vector<qint64>{a});
        QCOMPARE(bulk[1].fields, 1 << Remarks);
        QVERIFY(bulk[2].everything);
    }

    // A store made by an older program: a clerk whose account may not change the tables still
    // opens it, and takes every notice as "anything changed"; the owner's program gives it the
    // trigger that names the changes.
    void olderStoreGainsTheNamingTrigger()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        {
            OrderStore made;
            QCOMPARE(made.open(db.locator()), OrderStore::Status::Open);
        }
        makeOlderTrigger(db);
        const QString role = db.name() + QStringLiteral("_clerk");
        QCOMPARE(db.exec(QStringLiteral("CREATE ROLE %1 LOGIN; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN "
                                        "SCHEMA public TO %1; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1")
                             .arg(role)),
                 QString());
        platform::ServerAddress address = *platform::ServerAddress::fromLocator(db.locator());
        address.user = role;
        OrderStore clerk;
        QCOMPARE(clerk.open(address.locator()), OrderStore::Status::Open);
        OrderStore writer;
        QCOMPARE(writer.open(address.locator()), OrderStore::Status::Open);
        Reports reports(clerk);
        QVERIFY(writer.add(order(QStringLiteral("SO-1"), QStringLiteral("C1"))));
        std::vector<StoreChange> seen = reports.next(1);
        QCOMPARE(seen.size(), size_t(1));
        QVERIFY(seen[0].everything);

        OrderStore owner;
        QCOMPARE(owner.open(db.locator()), OrderStore::Status::Open);
        const qint64 id = writer.add(order(QStringLiteral("SO-2"), QStringLiteral("C2"))).value_or(0);
        seen = reports.next(1);
        QCOMPARE(seen.size(), size_t(1));
        QVERIFY(!seen[0].everything);
        QCOMPARE(seen[0].ids, std::vector<qint64>{id});
        QCOMPARE(seen[0].bins, QStringList{QStringLiteral("C2")});
        writer.close();
        clerk.close();
        QCOMPARE(db.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role)), QString());
    }

    // Both clerks have one order open in "订单明细"; the first saves, and the second one's
    // "确定" shows the order as the first left it instead of writing over it.
    void editOfAnOrderChangedMeanwhile()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        Application &first = a.f.start();
        Application &second = b.f.start();
        const qint64 id = first.store().add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))).value_or(0);
        QTRY_COMPARE_WITH_TIMEOUT(second.mainWindow()->orderList()->rowCount(), 1, 1000);
        second.mainWindow()->orderView()->selectRow(0);
        QString shown;
        b.f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            QTest::mouseClick(testenv::child<QPushButton>(d, "按钮修改"), Qt::LeftButton);
            testenv::child<QLineEdit>(d, "编辑框订单数量")->setText(QStringLiteral("77"));
            QVERIFY(first.store().setModel(id, QStringLiteral("第一位改的")));
            QTest::mouseClick(testenv::child<QPushButton>(d, "按钮修改"), Qt::LeftButton);
            QVERIFY(d->isVisible()); // not saved: the window stays
            shown = testenv::child<QLineEdit>(d, "编辑框型号")->text();
            QTest::mouseClick(testenv::child<QPushButton>(d, "按钮取消"), Qt::LeftButton);
        });
        testenv::findAction(second.mainWindow()->listMenu(), QStringLiteral("订单明细"))->trigger();
        QVERIFY(!b.f.fakes.dialogs.messages.isEmpty());
        const QString message = b.f.fakes.dialogs.messages.last().text;
        QVERIFY2(message.contains(QStringLiteral("另一位操作员")) && message.contains(QStringLiteral("第一位改的")),
                 qPrintable(message));
        QCOMPARE(shown, QStringLiteral("第一位改的")); // the window shows the order as it is now
        OrderStore check;
        check.open(first.storePath());
        QCOMPARE(check.rows().front().model, QStringLiteral("第一位改的"));
        QCOMPARE(check.rows().front().quantity, 5);
    }

    // "删除" in the details window and "清空该库位" take the order only as the clerk saw it: one
    // another clerk changes while the question is open stays, and the clerk sees it as it is now.
    void deleteOfAnOrderChangedMeanwhile_data()
    {
        QTest::addColumn<bool>("viaWindow");
        QTest::newRow("删除") << true;
        QTest::newRow("清空该库位") << false;
    }
    void deleteOfAnOrderChangedMeanwhile()
    {
        QFETCH(bool, viaWindow);
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        Application &first = a.f.start();
        Application &second = b.f.start();
        const qint64 id = first.store().add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))).value_or(0);
        QTRY_COMPARE_WITH_TIMEOUT(second.mainWindow()->orderList()->rowCount(), 1, 1000);
        second.mainWindow()->orderView()->selectRow(0);
        b.f.fakes.dialogs.onMessage = [&](const platform::testing::MessageRecord &m) {
            if (m.text.startsWith(QStringLiteral("是否决定删除")))
                QVERIFY(first.store().setModel(id, QStringLiteral("第一位改的")));
        };
        QString shown;
        if (viaWindow) {
            b.f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
                QTest::mouseClick(testenv::child<QPushButton>(d, "按钮删除"), Qt::LeftButton);
                shown = testenv::child<QLineEdit>(d, "编辑框型号")->text();
                QTest::mouseClick(testenv::child<QPushButton>(d, "按钮取消"), Qt::LeftButton);
            });
            testenv::findAction(second.mainWindow()->listMenu(), QStringLiteral("订单明细"))->trigger();
            QCOMPARE(shown, QStringLiteral("第一位改的"));
        } else {
            testenv::findAction(second.mainWindow()->listMenu(), QStringLiteral("清空该库位"))->trigger();
        }
        const QString message = b.f.fakes.dialogs.messages.value(1).text;
        QVERIFY2(message.contains(QStringLiteral("另一位操作员")) && message.contains(QStringLiteral("第一位改的")),
                 qPrintable(message));
        QCOMPARE(second.mainWindow()->orderList()->cell(0, Model - 1), QStringLiteral("第一位改的"));
        OrderStore check;
        check.open(first.storePath());
        QCOMPARE(check.count(), 1);
        QCOMPARE(check.rows().front().model, QStringLiteral("第一位改的"));
    }

    void twoClerksOneFreeBin()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        Application &first = a.f.start();
        Application &second = b.f.start();
        for (Application *app : {&first, &second}) {
            BatchOrder &s = app->orderCommands()->session().batch;
            s.orderNo = app == &first ? QStringLiteral("A-1") : QStringLiteral("B-1");
            s.model = QStringLiteral("VX");
            s.quantity = 5;
            s.dateIn = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 25), QTime(0, 0)));
        }
        // Both saw D1 free; the first one's order is in before the second one's program has
        // heard of it, and the server refuses the second.
        trigger(first, QStringLiteral("D1"), "批量加入(&J)");
        trigger(second, QStringLiteral("D1"), "批量加入(&J)");
        QCOMPARE(first.store().count(), 1);
        QVERIFY(!b.f.fakes.dialogs.messages.isEmpty());
        QCOMPARE(b.f.fakes.dialogs.messages.last().text, ordertext::kOccupied);
        QCOMPARE(second.store().count(), 1);
        QCOMPARE(second.store().rows().front().orderNo, QStringLiteral("A-1"));
    }

    // "数据备份" on a server store writes the same store file as on a file store, and a restore
    // puts it back on the server for every clerk.
    void backupAndRestoreOnTheServer()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        Application &app = a.f.start();
        Application &other = b.f.start();
        QVERIFY(app.store().add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
        QVERIFY(app.store().add(order(QStringLiteral("SO-2"), QStringLiteral("B2"))));
        const std::vector<OrderRecord> saved = app.store().rows();
        const QDate day(2008, 6, 26);
        const QString name = backupFolderName(day);
        QVERIFY(platform::makeFolder(a.f.run.path(kBackupRoot + u'/' + name)));
        const QString copy = a.f.run.path(kBackupRoot + u'/' + name + u'/' + name + QStringLiteral(".edb"));
        QString why;
        QVERIFY2(copyStoreSnapshot(app.storePath(), copy, &why), qPrintable(why));
        {
            OrderStore file;
            QCOMPARE(file.open(copy), OrderStore::Status::Open);
            QCOMPARE(file.rows(), saved);
        }

        QVERIFY(app.store().remove(saved.front().id));
        QVERIFY(app.store().purge());
        QVERIFY(app.store().add(order(QStringLiteral("SO-3"), QStringLiteral("C3"))));
        QString kept;
        QVERIFY2(restoreBackup(app, day, &kept, &why), qPrintable(why));
        QCOMPARE(app.store().rows(), saved);
        // The server's history stays whole (three stores and a removal), the restore added.
        HistoryModel history;
        history.setDatabase([&app] { return app.store().database(); });
        history.setFilter({});
        QCOMPARE(history.rowCount(), 5);
        QCOMPARE(history.entry(0).action, QStringLiteral("恢复备份"));
        // The store as it was before the restore is kept as a backup file, as on a file store.
        OrderStore before;
        QCOMPARE(before.open(a.f.run.path(kBackupRoot + u'/' + kept + u'/' + kept + QStringLiteral(".edb"))),
                 OrderStore::Status::Open);
        QCOMPARE(before.count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(other.store().rows(), saved, 1000);
        // New records go on after the restored ones.
        const std::optional<qint64> next = app.store().add(order(QStringLiteral("SO-4"), QStringLiteral("D4")));
        QVERIFY(next && *next > saved.back().id);
    }

    // A restore onto the server cancelled once the other clerks' writes are held off: the
    // server undoes it (the orders as they were, the tables free again for every clerk at once),
    // and no copy of a store that was never replaced is left among the backups.
    void cancelledServerRestoreChangesNothing()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Clerk b(db);
        Application &app = a.f.start();
        Application &other = b.f.start();
        QVERIFY(app.store().add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
        const QDate day(2008, 6, 26);
        const QString name = backupFolderName(day);
        QVERIFY(platform::makeFolder(a.f.run.path(kBackupRoot + u'/' + name)));
        QString why;
        QVERIFY2(copyStoreSnapshot(app.storePath(),
                                   a.f.run.path(kBackupRoot + u'/' + name + u'/' + name + QStringLiteral(".edb")),
                                   &why),
                 qPrintable(why));
        QVERIFY(app.store().add(order(QStringLiteral("SO-2"), QStringLiteral("B2"))));
        const std::vector<OrderRecord> before = app.store().rows();

        a.f.fakes.dialogs.cancelAt.push_back(20); // the live store kept, the tables held
        QVERIFY(!restoreBackup(app, day, nullptr, &why));
        QCOMPARE(why, QStringLiteral("已取消恢复，当前的订单数据没有改变。"));
        QVERIFY(a.f.fakes.dialogs.progress.last().cancelled);
        QCOMPARE(app.store().rows(), before);
        QCOMPARE(QDir(a.f.run.path(kBackupRoot)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{name});
        QElapsedTimer write;
        write.start();
        QVERIFY(other.store().add(order(QStringLiteral("SO-3"), QStringLiteral("C3"))));
        QVERIFY2(write.elapsed() < 1000, qPrintable(QString::number(write.elapsed())));
    }

    // "程序初始" on a server store: asked twice, emptied on the server, no file named after it.
    void initialiseEmptiesTheServerStore()
    {
        testenv::ServerDatabase db;
        SKIP_WITHOUT_SERVER(db);
        Clerk a(db);
        Application &app = a.f.start();
        QVERIFY(app.store().add(order(QStringLiteral("SO-1"), QStringLiteral("A1"))));
        // From the menu, by a user without the administration right: refused before any question.
        QAction *initialise = nullptr;
        for (QAction *menu : app.mainWindow()->menuBar()->actions()) {
            if (testenv::menuTitle(menu) == QStringLiteral("系统设置"))
                initialise = testenv::findAction(menu->menu(), QStringLiteral("程序初始"));
        }
        QVERIFY(initialise);
        a.f.fakes.dialogs.messages.clear();
        initialise->trigger();
        QCOMPARE(a.f.fakes.dialogs.messages.size(), 1);
        QVERIFY2(a.f.fakes.dialogs.messages[0].text.contains(QStringLiteral("无执行此操作的权限")),
                 qPrintable(a.f.fakes.dialogs.messages[0].text));
        QCOMPARE(app.store().count(), 1);
        // The command itself, as for an administrator: asked twice.
        a.f.fakes.dialogs.answers = {platform::Answer::Ok, platform::Answer::Cancel};
        initialiseCommand(app);
        QCOMPARE(app.store().count(), 1);
        a.f.fakes.dialogs.answers = {platform::Answer::Ok, platform::Answer::Ok};
        initialiseCommand(app);
        QCOMPARE(a.f.fakes.dialogs.messages.last().text, QStringLiteral("初始化完毕！请重新进入！"));
        OrderStore check;
        QCOMPARE(check.open(app.storePath()), OrderStore::Status::Open);
        QCOMPARE(check.count(), 0);
        QCOMPARE(db.exec(QStringLiteral("SELECT 1")), QString());
    }
};

QTEST_MAIN(TestClerks)
#include "test_clerks.moc"
