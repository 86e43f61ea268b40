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
#include <QSqlQuery>
#include <QTest>

using namespace binview;

namespace {

const QString kDay = QStringLiteral("2008年6月25日");

double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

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
    app.state().loggedInUser = QStringLiteral("Velqa");
    OrderStore &store = app.store();
    testenv::addOrder(store, QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("X"), 1, day(2008, 6, 20),
                      day(2008, 6, 27));
    testenv::addOrder(store, QStringLiteral("SO-2"), QStringLiteral("C2"), QStringLiteral("Y"), 2, day(2008, 6, 20), 0);
    QVERIFY(platform::makeFolder(QFileInfo(backupPath(f)).path()));
    QVERIFY(copyStoreSnapshot(app.storePath(), backupPath(f)));
    QVERIFY(removeRecord(store, store.rows().at(0).id));
    app.setColourWord(QStringLiteral("B8"), kGreen);
    testenv::addOrder(store, QStringLiteral("SO-9"), QStringLiteral("E1"), QStringLiteral("Z"), 9, day(2008, 1, 1),
                      day(2008, 1, 2));
    app.fullRefresh();
    QCOMPARE(testenv::colourOf(app, QStringLiteral("E1")), kBlack);
    QCOMPARE(testenv::colourOf(app, QStringLiteral("B8")), kGreen);
}

QStringList leftovers(testenv::BinviewFixture &f)
{
    return QDir(f.run.dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*-journal")}, QDir::Files);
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
        f.fakes.dialogs.modalDrivers.push_back([&](QDialog *d) {
            d->findChild<QDateEdit *>(QStringLiteral("日期框备份"))->setDate(QDate(2008, 6, 25));
            auto *restore = d->findChild<QPushButton *>(QStringLiteral("按钮恢复备份"));
            QVERIFY(restore);
            QCOMPARE(restore->text(), QStringLiteral("恢复此备份"));
            QTest::mouseClick(restore, Qt::LeftButton);
            closed = d->result() == QDialog::Accepted;
        });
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
        QCOMPARE(orderNumbers(store), QStringList({"SO-1", "SO-2"}));
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 2);
        // Colours from the restored orders; a bin without orders is green.
        QCOMPARE(testenv::colourOf(app, QStringLiteral("B8")), kRed);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("C2")), kBlue);
        QCOMPARE(testenv::colourOf(app, QStringLiteral("E1")), kGreen);
        // The store it replaced is kept beside the dated backups.
        const QString kept = f.run.path(QStringLiteral("备份/恢复前2008年6月26日10时/恢复前2008年6月26日10时.edb"));
        {
            OrderStore before;
            QCOMPARE(before.open(kept), OrderStore::Status::Open);
            QCOMPARE(orderNumbers(before), QStringList({"SO-2", "SO-9"}));
        }
        // The restore is the newest entry of the restored store's history.
        HistoryModel history;
        history.setDatabase([&store] { return store.database(); });
        history.setFilter({});
        QCOMPARE(history.entry(0).action, QStringLiteral("恢复备份"));
        QCOMPARE(history.entry(0).details, QStringLiteral("2008年6月25日的备份"));
        QCOMPARE(history.entry(0).user, QStringLiteral("Velqa"));
        // The backup itself is read, never changed; nothing is left beside the store.
        QCOMPARE(leftovers(f), QStringList());
        testenv::addOrder(store, QStringLiteral("SO-10"), QStringLiteral("A1"), QStringLiteral("M"), 1, 0, 0);
        QCOMPARE(store.rowCount(), 3);
    }

    void unusableBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "2008年6月25日没有订单数据的备份。";
        QTest::newRow("damaged") << "damaged"
                                 << "备份不能使用";
        QTest::newRow("foreign") << "foreign"
                                 << "不是本系统的订单数据文件";
        QTest::newRow("no order table") << "no order table"
                                        << "文件已损坏";
        QTest::newRow("newer") << "newer"
                               << "比本程序新";
    }

    void unusableBackupChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QString backup = backupPath(f);
        if (kind == QLatin1String("missing")) {
            QFile::remove(backup);
        } else if (kind == QLatin1String("damaged")) {
            QByteArray data = testenv::fileBytes(backup);
            data.replace(0, 16, "not a database!!");
            QVERIFY(platform::writeFileAtomic(backup, data));
        } else {
            QFile::remove(backup);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
                db.setDatabaseName(backup);
                QVERIFY(db.open());
                QSqlQuery q(db);
                if (kind == QLatin1String("foreign")) {
                    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"库位数据\" (x)")));
                } else if (kind == QLatin1String("no order table")) {
                    QVERIFY(q.exec(QStringLiteral("PRAGMA application_id=%1").arg(OrderStore::kApplicationId)));
                    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=1")));
                    QVERIFY(q.exec(QStringLiteral("CREATE TABLE other (x)")));
                } else {
                    QVERIFY(q.exec(QStringLiteral("PRAGMA application_id=%1").arg(OrderStore::kApplicationId)));
                    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion + 1)));
                    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"库位数据\" (x)")));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("make"));
        }
        const QByteArray storeBefore = testenv::fileBytes(app.storePath());
        const QByteArray coloursBefore = testenv::fileBytes(app.colourTablePath());
        const QByteArray backupBefore = testenv::fileBytes(backup);
        f.fakes.dialogs.answers = {platform::Answer::Ok, platform::Answer::Ok};
        QVERIFY(!restoreBackupCommand(app, nullptr, QDate(2008, 6, 25)));

        const QString said = f.fakes.dialogs.messages.last().text;
        QVERIFY2(said.startsWith(QStringLiteral("恢复失败！")) && said.contains(reason) &&
                     said.endsWith(QStringLiteral("当前的订单数据没有改变。")),
                 qPrintable(said));
        QCOMPARE(testenv::fileBytes(app.storePath()), storeBefore);
        QCOMPARE(testenv::fileBytes(app.colourTablePath()), coloursBefore);
        QCOMPARE(testenv::fileBytes(backup), backupBefore);
        QVERIFY(app.store().isOpen());
        QCOMPARE(orderNumbers(app.store()), QStringList({"SO-2", "SO-9"}));
        QCOMPARE(leftovers(f), QStringList());
    }

    void cancelChangesNothing()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        prepare(f, app);
        const QByteArray storeBefore = testenv::fileBytes(app.storePath());
        f.fakes.dialogs.answers = {platform::Answer::Cancel};
        QVERIFY(!restoreBackupCommand(app, nullptr, QDate(2008, 6, 25)));
        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        QCOMPARE(testenv::fileBytes(app.storePath()), storeBefore);
        QCOMPARE(QDir(f.run.path(QStringLiteral("备份"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{kDay});
        QCOMPARE(orderNumbers(app.store()), QStringList({"SO-2", "SO-9"}));
    }
};

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
