// "恢复此备份": the live store kept first, the backup checked, put in place, the colours rebuilt
// and the restore recorded; a backup that cannot be used, or a cancel, changes nothing.

#include "binview/maintenance/backup.h"
#include "binview/maintenance/maintenance.h"
#include "binview/map/colours.h"
#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "binview/orders/orderlist.h"
#include "binview/orders/orderops.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/testenv.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

using namespace binview;

namespace {

// Name of both the dated backup folder and its .edb file, as built by backupPath.
const QString kDay = QStringLiteral("2008年6月25日");

double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Order numbers in the order store.rows() returns them. Tests compare the whole list, so both
// order and content matter.
QStringList orderNumbers(OrderStore &store)
{
    QStringList out;
    for (const OrderRecord &r : store.rows())
        out.append(r.orderNo);
    return out;
}

QString backupPath(testenv::BinviewFixture &f)
{
    return f.run.path(QStringLiteral("备份/") + kDay + u'/' + kDay + QStringLiteral(".edb"));
}

// The backup holds SO-1 (B8, ships tomorrow) and SO-2 (C2, pending); since then SO-1 went and
// SO-9 came into E1 (shipped long ago).
void prepare(testenv::BinviewFixture &f, Application &app)
{
    // A user is logged in so the restore's history entry has a user to record.
    // restoreThroughTheWindow checks that field.
    app.userAccounts().logIn(QStringLiteral("Velqa"));
    OrderStore &store = app.store();
    testenv::addOrder(store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X"), 1, day(2008, 6, 20),
                      day(2008, 6, 27));
    testenv::addOrder(store, QStringLiteral("SO-2"), QStringLiteral("C2"), QStringLiteral("Y"), 2, day(2008, 6, 20), 0);
    QVERIFY(platform::makeFolder(QFileInfo(backupPath(f)).path()));
    // The snapshot is taken while the store holds SO-1 and SO-2, so that becomes the backup's
    // content. Everything below happens after it.
    QVERIFY(copyStoreSnapshot(app.storePath(), backupPath(f)));
    // Row 0 is SO-1, the first stored. After this the live store holds SO-2 and SO-9, which is
    // what every unchanged-store check expects.
    QVERIFY(removeRecord(store, store.rows().at(0).id));
    app.setColourWord(QStringLiteral("B8"), kGreen);
    testenv::addOrder(store, QStringLiteral("SO-9"), QStringLiteral("E1"), QStringLiteral("Z"), 9, day(2008, 1, 1),
                      day(2008, 1, 2));
    app.fullRefresh();
    // SO-9's long-past dates colour E1 black, and B8 holds the green set just above. Restores are
    // later judged by whether these colours change.
    QCOMPARE(testenv::colourOf(app, QStringLiteral("E1")), kBlack);
    QCOMPARE(testenv::colourOf(app, QStringLiteral("B8")), kGreen);
}

// Temporary, journal and partial files in the run folder. Every restore, whether it succeeds,
// fails or is cancelled, must leave none.
QStringList leftovers(testenv::BinviewFixture &f)
{
    return QDir(f.run.dir.path())
        .entryList({QStringLiteral("*.tmp*"), QStringLiteral("*-journal"), QStringLiteral("*.part*")}, QDir::Files);
}

int modeOf(const QString &path)
{
    // Returns the permission bits only (mode & 0777), for example 0600 for owner read and write,
    // or -1 if stat fails.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Runs statements on the SQLite file at path.
void runOn(const QString &path, const QStringList &statements)
{
    {
        // A named connection keeps clear of the default one. The inner scope destroys db and q
        // before removeDatabase, which Qt requires so the connection is not still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("craft"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + u' ' + q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("craft"));
}

// A backup made by hand: our marks, an order table as loose as SQLite allows (no kinds, no
// constraints) holding SO-1 (B8) and SO-2 (C2), a history, then the statements of the case.
void craftBackup(const QString &path, const QStringList &statements)
{
    // Removed first so the statements build a new file instead of adding to the snapshot prepare
    // copied there.
    QFile::remove(path);
    // The application id and store version are set to the program's own values so the file carries
    // the expected marks. The columns have no declared types, so a case's UPDATE can store any
    // SQLite storage class.
    QStringList all{
        QStringLiteral("PRAGMA application_id=%1").arg(OrderStore::kApplicationId),
        QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion),
        QStringLiteral("CREATE TABLE \"库位数据\" (id INTEGER PRIMARY KEY, \"订单号\", \"区域\", \"型号\", "
                       "\"订单数量\", \"入库日期\", \"出货日期\", \"备注\", \"已删除\")"),
        QStringLiteral("INSERT INTO \"库位数据\" VALUES (1, 'SO-1', 'B8', 'X', 1, %1, %2, '', 0)")
            .arg(day(2008, 6, 20))
            .arg(day(2008, 6, 27)),
        QStringLiteral("INSERT INTO \"库位数据\" VALUES (2, 'SO-2', 'C2', 'Y', 2, %1, 0, '', 0)").arg(day(2008, 6, 20)),
    };
    // The history schema makes the crafted file look like a real store. The case's statements run
    // last, so they can drop or change any of it.
    all += historySchema();
    runOn(path, all + statements);
}

// The schema objects of a store file: type and name.
QStringList schemaOf(const QString &path)
{
    // Each entry is "type name" from sqlite_master, sorted by name. If the file does not open, the
    // list is empty.
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY name"), db);
            while (q.next())
                out.append(q.value(0).toString() + u' ' + q.value(1).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    return out;
}

// The backup's -wal side file holds an order (SO-WAL) its main file does not: what a write
// through another program left beside it.
void addLogBeside(const QString &path)
{
    // Switches the file to write-ahead logging and keeps the main file's bytes before the extra
    // order is written.
    runOn(path, {QStringLiteral("PRAGMA journal_mode=WAL")});
    const QByteArray main = testenv::fileBytes(path);
    QByteArray log;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("log"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // With automatic checkpoints off, the insert stays in the -wal file. The log is copied
        // while the connection is open, because closing the last connection may checkpoint and
        // remove it.
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"库位数据\" VALUES (3, 'SO-WAL', 'E1', 'Z', 3, 0, 0, '', 0)")));
        log = testenv::fileBytes(path + QStringLiteral("-wal"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("log"));
    QVERIFY(log.size() > 0);
    // Writing back the saved main bytes undoes any checkpoint done on close, so SO-WAL exists only
    // in the -wal file beside the backup.
    QVERIFY(platform::writeFileAtomic(path, main));
    QVERIFY(platform::writeFileAtomic(path + QStringLiteral("-wal"), log));
}

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreThroughTheWindow()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        bool closed = false;
        // The driver runs once the backup window is shown. It picks the backup's day, presses
        // restore, and records whether the window closed as accepted.
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            d->findChild<QDateEdit *>(QStringLiteral("日期框备份"))->setDate(QDate(2008, 6, 25));
            auto *restore = d->findChild<QPushButton *>(QStringLiteral("按钮恢复备份"));
            QVERIFY(restore);
            QCOMPARE(restore->text(), QStringLiteral("恢复此备份"));
            QTest::mouseClick(restore, Qt::LeftButton);
            closed = d->result() == QDialog::Accepted;
        });
        // Two answers: one for the confirmation question and one for the result notice.
        f.fakes.dialogs.answers = {platform::Answer::Ok, platform::Answer::Ok};
        backupHistoryCommand(app);
        QVERIFY(closed);

        QCOMPARE(f.fakes.dialogs.messages.size(), 2);
        const auto &ask = f.fakes.dialogs.messages.at(0);
        QCOMPARE(ask.text,
                 QStringLiteral("是否用2008年6月25日的备份恢复订单数据？\n恢复前的订单数据将先另存为“恢复前”备份。"));
        QCOMPARE(ask.buttons, platform::Buttons::OkCancel);
        QCOMPARE(f.fakes.dialogs.messages.at(1).text,
                 QStringLiteral("已恢复2008年6月25日的备份。\n恢复前的订单数据保存在“恢复前2008年6月26日10时”。"));

        // The backup's records, in the store and the list.
        OrderStore &store = app.store();
        QVERIFY(store.isOpen());
        // The store holds exactly the backup's orders, and the list shows the same two rows.
        QCOMPARE(orderNumbers(store), QStringList({"SO-1", "SO-2"}));
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 2);
        // Colours from the restored orders; a bin without orders is green.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B8")), kRed);
        // SO-2 has ship date 0 and colours C2 blue. E1 becomes green because SO-9 is no longer in
        // the store.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C2")), kBlue);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("E1")), kGreen);
        // The store it replaced is kept beside the dated backups.
        const QString kept = f.run.path(QStringLiteral("备份/恢复前2008年6月26日10时/恢复前2008年6月26日10时.edb"));
        {
            OrderStore before;
            QCOMPARE(before.open(kept), OrderStore::Status::Open);
            // The kept copy is the live store as it was just before the restore, holding SO-2 and
            // SO-9.
            QCOMPARE(orderNumbers(before), QStringList({"SO-2", "SO-9"}));
        }
        // The history is the live store's, whole (SO-1 and SO-2 stored, SO-1 removed, SO-9 stored
        // after the backup), with the restore as its newest entry.
        HistoryModel history;
        history.setDatabase([&store] { return store.database(); });
        history.setFilter({});
        // Five entries: the four from prepare plus the restore at row 0, the newest. Rows 1 to 4
        // are sorted so the comparison does not depend on their order.
        QCOMPARE(history.rowCount(), 5);
        QStringList actions;
        for (int row = 1; row < history.rowCount(); ++row)
            actions.append(history.entry(row).action + history.entry(row).orderNo);
        actions.sort();
        QCOMPARE(actions, (QStringList{"入库SO-1", "入库SO-2", "入库SO-9", "删除SO-1"}));
        QCOMPARE(history.entry(0).action, QStringLiteral("恢复备份"));
        QCOMPARE(history.entry(0).details, QStringLiteral("2008年6月25日的备份"));
        QCOMPARE(history.entry(0).user, QStringLiteral("Velqa"));
        // The backup itself is read, never changed; nothing is left beside the store.
        QCOMPARE(leftovers(f), QStringList());
        // Storing an order after the restore works and brings the count to 3, so the restored
        // store accepts writes.
        testenv::addOrder(store, QStringLiteral("SO-10"), QStringLiteral("A1"), QStringLiteral("M"), 1, 0, 0);
        QCOMPARE(store.count(), 3);
    }

    void unusableBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("statements"); // on a crafted backup
        QTest::addColumn<QString>("reason");
        // %1 is the assignment and %2 the row id.
        const QString order = QStringLiteral("UPDATE \"库位数据\" SET %1 WHERE id = %2");
        // kind selects how the backup is spoiled: "missing" deletes it, "damaged" overwrites its
        // first 16 bytes, and "crafted" rebuilds it and then runs the row's statements.
        QTest::newRow("missing") << "missing" << QStringList() << "2008年6月25日没有订单数据的备份。";
        QTest::newRow("damaged") << "damaged" << QStringList() << "备份不能使用：文件已损坏";
        QTest::newRow("foreign") << "crafted" << QStringList{"PRAGMA application_id=0"} << "不是本系统的订单数据文件";
        QTest::newRow("no order table") << "crafted" << QStringList{"DROP TABLE \"库位数据\""}
                                        << "文件已损坏：没有“库位数据”表";
        QTest::newRow("a view in place of the table")
            << "crafted" << QStringList{"DROP TABLE \"库位数据\"", "CREATE VIEW \"库位数据\" AS SELECT 1 AS id"}
            << "文件已损坏：“库位数据”不是数据表";
        QTest::newRow("a column missing")
            << "crafted" << QStringList{"ALTER TABLE \"库位数据\" DROP COLUMN \"备注\""} << "“库位数据”表没有“备注”列";
        QTest::newRow("later version") << "crafted"
                                       << QStringList{QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion + 1)}
                                       << "比本程序新";
        QTest::newRow("NULL text") << "crafted" << QStringList{order.arg("\"型号\" = NULL").arg(2)}
                                   << "第2条订单（订单号“SO-2”）的“型号”应为文字，却是空值";
        QTest::newRow("REAL quantity") << "crafted" << QStringList{order.arg("\"订单数量\" = 2.5").arg(2)}
                                       << "第2条订单（订单号“SO-2”）的“订单数量”应为整数，却是小数 2.5";
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value.
        QTest::newRow("quantity past an int") << "crafted" << QStringList{order.arg("\"订单数量\" = 4294967296").arg(1)}
                                              << "第1条订单（订单号“SO-1”）的“订单数量”应为整数，却是整数 4294967296";
        QTest::newRow("text date") << "crafted" << QStringList{order.arg("\"出货日期\" = 'soon'").arg(1)}
                                   << "第1条订单（订单号“SO-1”）的“出货日期”应为日期，却是文字“soon”";
        // 1e300 is stored as a real and shown in the message as 1e+300.
        QTest::newRow("date out of range") << "crafted" << QStringList{order.arg("\"入库日期\" = 1e300").arg(1)}
                                           << "第1条订单（订单号“SO-1”）的“入库日期”应为日期，却是小数 1e+300";
        QTest::newRow("number as order number") << "crafted" << QStringList{order.arg("\"订单号\" = 7").arg(2)}
                                                << "第2条订单（订单号“7”）的“订单号”应为文字，却是整数 7";
        // Only the tail of the message is matched for the blob case.
        QTest::newRow("blob remark") << "crafted" << QStringList{order.arg("\"备注\" = x'00ff'").arg(2)}
                                     << "的“备注”应为文字，却是二进制数据";
    }

    void unusableBackupChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, statements);
        QFETCH(QString, reason);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QString backup = backupPath(f);
        if (kind == QLatin1String("missing")) {
            QFile::remove(backup);
        } else if (kind == QLatin1String("damaged")) {
            QByteArray data = testenv::fileBytes(backup);
            // SQLite files begin with a fixed 16-byte header, so overwriting it leaves a file
            // SQLite does not recognise.
            data.replace(0, 16, "not a database!!");
            QVERIFY(platform::writeFileAtomic(backup, data));
        } else {
            craftBackup(backup, statements);
        }
        const QByteArray storeBefore = testenv::fileBytes(app.storePath());
        const QByteArray coloursBefore = testenv::fileBytes(app.colourTablePath());
        const QByteArray backupBefore = testenv::fileBytes(backup);
        f.fakes.dialogs.answers = {platform::Answer::Ok, platform::Answer::Ok};
        // Both answers are queued so the command is never stopped by a question. It must still
        // return false.
        QVERIFY(!restoreBackupCommand(app, nullptr, QDate(2008, 6, 25)));

        const QString said = f.fakes.dialogs.messages.last().text;
        // The message must start with the failure prefix, contain the row's reason, and end with
        // the note that the current data is unchanged.
        QVERIFY2(said.startsWith(QStringLiteral("恢复失败！")) && said.contains(reason) &&
                     said.endsWith(QStringLiteral("当前的订单数据没有改变。")),
                 qPrintable(said));
        QCOMPARE(testenv::fileBytes(app.storePath()), storeBefore);
        QCOMPARE(testenv::fileBytes(app.colourTablePath()), coloursBefore);
        // The backup itself is left byte for byte as before, in every case.
        QCOMPARE(testenv::fileBytes(backup), backupBefore);
        QVERIFY(app.store().isOpen());
        QCOMPARE(orderNumbers(app.store()), QStringList({"SO-2", "SO-9"}));
        QCOMPARE(leftovers(f), QStringList());
    }

    // A backup that holds more than orders (a trigger that empties the orders, views, indexes,
    // other tables, a write-ahead log beside it) gives its orders and nothing else: the live
    // store is one of this program's making, and what is stored afterwards stays.
    void craftedBackupGivesItsOrdersOnly_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("log");
        QTest::newRow("trigger emptying the orders")
            << QStringList{"CREATE TRIGGER wipe AFTER INSERT ON \"操作记录\" BEGIN DELETE FROM \"库位数据\"; END"}
            << false;
        QTest::newRow("views, indexes, tables")
            << QStringList{"CREATE VIEW \"订单视图\" AS SELECT * FROM \"库位数据\"",
                           "CREATE INDEX extra ON \"库位数据\" (\"型号\")", "CREATE TABLE spy (x)",
                           "CREATE TRIGGER mark AFTER UPDATE ON \"库位数据\" BEGIN UPDATE \"库位数据\" SET \"型号\" = "
                           "'x'; END"}
            << false;
        QTest::newRow("older version without history")
            << QStringList{"DROP TABLE \"操作记录\"", "PRAGMA user_version=1"} << false;
        QTest::newRow("write-ahead log beside it") << QStringList() << true;
    }
    void craftedBackupGivesItsOrdersOnly()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, log);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QString backup = backupPath(f);
        craftBackup(backup, statements);
        if (log)
            addLogBeside(backup);
        QStringList sides;
        // Records the backup and its three possible side files as base64 so they can be compared
        // after the restore.
        for (const char *side : {"", "-wal", "-shm", "-journal"})
            sides.append(QString::fromLatin1(testenv::fileBytes(backup + QString::fromLatin1(side)).toBase64()));

        QString why;
        // restoreBackup returns false on failure and puts the reason in why, which QVERIFY2 then
        // prints.
        QVERIFY2(restoreBackup(app, QDate(2008, 6, 25), nullptr, &why), qPrintable(why));
        OrderStore &store = app.store();
        QCOMPARE(orderNumbers(store), QStringList({"SO-1", "SO-2"}));
        const QString fresh = f.run.path(QStringLiteral("fresh.edb"));
        QVERIFY(OrderStore::createEmpty(fresh));
        // The restored store's schema equals that of a freshly created empty store. None of the
        // backup's triggers, views, indexes or extra tables come across.
        QCOMPARE(schemaOf(app.storePath()), schemaOf(fresh));
        testenv::addOrder(store, QStringLiteral("SO-10"), QStringLiteral("A1"), QStringLiteral("M"), 1, 0, 0);
        store.close();
        // Closing and reopening shows SO-10 was written to the file. A carried-over "wipe" trigger
        // on the history table would have emptied the orders.
        QCOMPARE(store.open(app.storePath()), OrderStore::Status::Open);
        QCOMPARE(orderNumbers(store), QStringList({"SO-1", "SO-2", "SO-10"}));
        // The backup and what lies beside it are as they were.
        for (int i = 0; i < 4; ++i) {
            const char *side[] = {"", "-wal", "-shm", "-journal"};
            QCOMPARE(QString::fromLatin1(testenv::fileBytes(backup + QString::fromLatin1(side[i])).toBase64()),
                     sides.at(i));
        }
        QFile::remove(fresh);
        QCOMPARE(leftovers(f), QStringList());
    }

    // Two restores within one second keep two copies: the order stored between them is in the
    // second. The copies are as private as the live store.
    void restoresWithinASecondKeepEveryCopy()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        // The live store is made owner-only. The two kept copies and the restored store must end
        // with the same 0600 mode.
        QVERIFY(::chmod(QFile::encodeName(app.storePath()).constData(), 0600) == 0);
        QString first;
        QString second;
        QString why;
        QVERIFY2(restoreBackup(app, QDate(2008, 6, 25), &first, &why), qPrintable(why));
        testenv::addOrder(app.store(), QStringLiteral("SO-11"), QStringLiteral("A2"), QStringLiteral("M"), 1, 0, 0);
        QVERIFY2(restoreBackup(app, QDate(2008, 6, 25), &second, &why), qPrintable(why));
        QCOMPARE(first, QStringLiteral("恢复前2008年6月26日10时"));
        // A second kept copy in the same hour gets a "(2)" suffix rather than replacing the first.
        QCOMPARE(second, QStringLiteral("恢复前2008年6月26日10时(2)"));
        auto keptOrders = [&](const QString &name) {
            OrderStore kept;
            const QString path = f.run.path(QStringLiteral("备份/") + name + u'/' + name + QStringLiteral(".edb"));
            return kept.open(path) == OrderStore::Status::Open ? orderNumbers(kept) : QStringList{"<none>"};
        };
        QCOMPARE(keptOrders(first), QStringList({"SO-2", "SO-9"}));
        // The second kept copy is the store as restored by the first restore, plus SO-11 stored
        // between the two restores.
        QCOMPARE(keptOrders(second), QStringList({"SO-1", "SO-2", "SO-11"}));
        for (const QString &name : {first, second})
            QCOMPARE(modeOf(f.run.path(QStringLiteral("备份/") + name + u'/' + name + QStringLiteral(".edb"))), 0600);
        QCOMPARE(modeOf(app.storePath()), 0600);
    }

    void cancelChangesNothing()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray storeBefore = testenv::fileBytes(app.storePath());
        // One Cancel answers the question. Only that message appears, and no kept-copy folder
        // joins the dated one.
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        QVERIFY(!restoreBackupCommand(app, nullptr, QDate(2008, 6, 25)));
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(testenv::fileBytes(app.storePath()), storeBefore);
        QCOMPARE(QDir(f.run.path(QStringLiteral("备份"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{kDay});
        QCOMPARE(orderNumbers(app.store()), QStringList({"SO-2", "SO-9"}));
    }

    // The restore runs off the window's thread with its progress; a cancel at any step leaves the
    // store, its colours and the backups as they were, and says so.
    void progressAndCancel_data()
    {
        QTest::addColumn<int>("cancelAt");
        // Cancel points match the percents a full run reports (0, 40, 80, 100), so each row
        // cancels after a different step.
        QTest::newRow("after the copy kept") << 40;
        QTest::newRow("after the new store made") << 80;
    }
    void progressAndCancel()
    {
        QFETCH(int, cancelAt);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray storeBefore = testenv::fileBytes(app.storePath());
        f.fakes.dialogs.cancelAt.push_back(cancelAt);
        QVERIFY(!restoreBackupCommand(app, nullptr, QDate(2008, 6, 25)));
        const platform::testing::ProgressRecord cancelled = f.fakes.dialogs.progress.last();
        QCOMPARE(cancelled.title, QStringLiteral("警告"));
        QCOMPARE(cancelled.label, QStringLiteral("正在恢复订单数据……"));
        QVERIFY(cancelled.cancelled);
        QCOMPARE(f.fakes.dialogs.messages.last().text, QStringLiteral("已取消恢复，当前的订单数据没有改变。"));
        QCOMPARE(testenv::fileBytes(app.storePath()), storeBefore);
        QCOMPARE(QDir(f.run.path(QStringLiteral("备份"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{kDay});
        QCOMPARE(orderNumbers(app.store()), QStringList({"SO-2", "SO-9"}));
        // E1 still black shows the colours were not rebuilt by the cancelled restore.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("E1")), kBlack);
        QCOMPARE(leftovers(f), QStringList());

        // Not cancelled, the same restore goes through, its percent rising to the end.
        QVERIFY(restoreBackupCommand(app, nullptr, QDate(2008, 6, 25)));
        const platform::testing::ProgressRecord done = f.fakes.dialogs.progress.last();
        QCOMPARE(done.percents, (QList<int>{0, 40, 80, 100}));
        // The fake records the longest gap between progress updates. It must stay under 250 ms.
        QVERIFY(done.longestPauseMs < 250);
        QCOMPARE(orderNumbers(app.store()), QStringList({"SO-1", "SO-2"}));
    }
};

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
