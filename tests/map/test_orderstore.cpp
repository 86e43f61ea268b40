// The order store: records by id, the query view, and files that must never be altered. The
// cases run twice: on a store file and on a PostgreSQL server.

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "map/storecases.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>

class TestOrderStore : public QObject {
    Q_OBJECT
public:
    explicit TestOrderStore(bool server) : server_(server) {}

private:
    bool server_;

private Q_SLOTS:
    void initTestCase()
    {
        // The shared onServer flag is what every case reads to choose between a store file and the
        // server, so it is set here. initTestCase runs before any case, so the flag is in place
        // before the first one starts.
        onServer = server_;
        if (onServer) {
            // The probe database is made only to check that a server can be reached. It is handed
            // to the skip macro before any case runs.
            const testenv::ServerDatabase probe;
            SKIP_WITHOUT_SERVER(probe);
        }
    }
    // Runs after every case. It empties the shared databases, so the next case does not start on
    // what the last one made.
    void cleanup() { databases.clear(); }

    void addAndReadById()
    {
        QTemporaryDir dir;
        OrderStore store;
        QCOMPARE(store.open(storeIn(dir)), OrderStore::Status::Open);
        QCOMPARE(store.count(), 0);

        // A blank record: the file's defaults.
        const std::optional<qint64> blank = store.add(OrderRecord{});
        QVERIFY(blank);
        const std::optional<OrderRecord> r = store.record(*blank);
        QVERIFY(r);
        QCOMPARE(r->orderNo, QString());
        QCOMPARE(r->quantity, 0);
        // A zero ship date shows as 待定 through displayText. Through text, the same zero is spelled
        // out as the date it stands for.
        QCOMPARE(r->displayText(ShipDate), QStringLiteral("待定"));
        QCOMPARE(r->text(ShipDate), QStringLiteral("1899年12月30日"));
        // The query view gives empty text for both dates of a blank record.
        QCOMPARE(store.rows().at(0).cellText(DateIn), QString());
        QCOMPARE(store.rows().at(0).cellText(ShipDate), QString());

        OrderRecord full = order(QStringLiteral("SO-1"), QStringLiteral("B8"), QStringLiteral("备注"));
        full.shipDate = day(2008, 6, 26);
        const std::optional<qint64> id = store.add(full);
        QVERIFY(id);
        // Ids follow store order: a later add gets a larger id than an earlier one.
        QVERIFY(*id > *blank); // store order
        full.id = *id;
        // The stored record comes back equal to the one written, field by field, once the given id
        // is put in.
        QCOMPARE(*store.record(*id), full);
        QCOMPARE(store.rows().at(1).cellText(Quantity), QStringLiteral("5"));
        QCOMPARE(store.rows().at(1).cellText(ShipDate), QStringLiteral("2008年6月26日"));
        // No add has used the id after the newest one, so asking for it gives nothing.
        QVERIFY(!store.record(*id + 1));

        // Everything is durable at once: a second store on the same file sees it.
        QCOMPARE(inFile(store.path()), store.rows());
    }

    // Each write by id against a live record, an unknown id, a record marked removed and a
    // write the file refuses: a refused write leaves the rows and the file as they were.
    void writesById_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error"); // empty: the write succeeds
        // These are fragments of the messages errorText must contain for each failing target.
        const QString unknown = QStringLiteral("没有这条记录");
        const QString removed = QStringLiteral("这条记录已删除");
        const QString full = QStringLiteral("disk full");
        // Four ops times four targets gives sixteen rows here. With the two add rows below, the
        // table has eighteen.
        for (const char *op : {"update", "setRemarks", "setQuantity", "remove"}) {
            const QString o = QLatin1String(op);
            QTest::addRow("%s live", op) << o << "live" << QString();
            QTest::addRow("%s unknown id", op) << o << "unknown" << unknown;
            QTest::addRow("%s removed record", op) << o << "removed" << removed;
            QTest::addRow("%s refused", op) << o << "locked" << full;
        }
        QTest::newRow("add") << "add"
                             << "live" << QString();
        QTest::newRow("add refused") << "add"
                                     << "locked" << full;
    }
    void writesById()
    {
        QFETCH(QString, op);
        QFETCH(QString, target);
        QFETCH(QString, error);
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        // value_or(0) means a failed add leaves an id of 0, which names no record.
        const qint64 live = store.add(order(QStringLiteral("O1"), QStringLiteral("A1"))).value_or(0);
        const qint64 gone = store.add(order(QStringLiteral("O2"), QStringLiteral("B2"))).value_or(0);
        const qint64 locked =
            store.add(order(QStringLiteral("O3"), QStringLiteral("C3"), QStringLiteral("locked"))).value_or(0);
        QVERIFY(store.remove(gone));
        // remove only marks a record. Until a purge, the record can still be read with removed
        // set.
        QVERIFY(store.record(gone)->removed); // readable until purged
        QVERIFY(lockRecords(store.path()));
        // Any other target takes locked + 100, an id greater than any add here has given.
        const qint64 id = target == QLatin1String("live")      ? live
                          : target == QLatin1String("removed") ? gone
                          : target == QLatin1String("locked")  ? locked
                                                               : locked + 100;
        // Taken after the setup and before the write under test. A refused write must leave the
        // rows exactly like this.
        const std::vector<OrderRecord> before = store.rows();

        OrderRecord fields = order(QStringLiteral("N"), QStringLiteral("Z9"), QStringLiteral("new"));
        fields.quantity = 9;
        fields.shipDate = day(2008, 7, 1);
        std::optional<qint64> added;
        bool ok = false;
        if (op == QLatin1String("update")) {
            ok = store.update(id, fields);
        } else if (op == QLatin1String("setRemarks")) {
            ok = store.setRemarks(id, QStringLiteral("new"));
        } else if (op == QLatin1String("setQuantity")) {
            ok = store.setQuantity(id, 9);
        } else if (op == QLatin1String("remove")) {
            ok = store.remove(id);
        } else {
            // With the locked target, the new record carries the same "locked" remarks as the
            // locked record. That add is expected to be refused.
            added = store.add(target == QLatin1String("locked")
                                  ? order(QStringLiteral("N"), QStringLiteral("Z9"), QStringLiteral("locked"))
                                  : fields);
            ok = added.has_value();
        }

        // Each row must succeed exactly when it names no error.
        QCOMPARE(ok, error.isEmpty());
        QCOMPARE(inFile(store.path()), store.rows()); // memory and file agree
        if (!ok) {
            QVERIFY2(store.errorText().contains(error), qPrintable(store.errorText()));
            QCOMPARE(store.rows(), before);
            return;
        }
        std::vector<OrderRecord> expected = before;
        // The live record was added first and marked records stay in rows, so index 0 is always
        // the live one. The add branch leaves it as it was.
        OrderRecord &changed = expected[0];
        if (op == QLatin1String("update")) {
            fields.id = live;
            changed = fields;
        } else if (op == QLatin1String("setRemarks")) {
            changed.remarks = QStringLiteral("new");
        } else if (op == QLatin1String("setQuantity")) {
            changed.quantity = 9;
        } else if (op == QLatin1String("remove")) {
            // A successful remove keeps the row in place and only sets its mark.
            changed.removed = true;
        } else {
            fields.id = *added;
            expected.push_back(fields);
        }
        QCOMPARE(store.rows(), expected);
    }

    // Two clerks on one store: an edit of a record the other changed since it was read is
    // refused and shows the record as it is; of two orders for one free bin, the second is
    // refused by the store, whatever its own rows said.
    void clerksDoNotWriteOverEachOther()
    {
        QTemporaryDir dir;
        OrderStore first;
        first.open(storeIn(dir));
        OrderStore second;
        second.open(first.path());
        const qint64 id = first.add(order(QStringLiteral("O1"), QStringLiteral("A1"))).value_or(0);
        // The second store learns of the first one's add only after a while, so the count is
        // polled until it reaches 1.
        QTRY_COMPARE(second.count(), 1);
        const OrderRecord read = *second.record(id);

        QVERIFY(first.setRemarks(id, QStringLiteral("first's")));
        OrderRecord edit = read;
        edit.quantity = 99;
        // read was taken before first changed the remarks. The comparison against the stored
        // record therefore fails, and quantity 99 is not written.
        QVERIFY(!second.updateIfUnchanged(id, read, edit));
        QVERIFY(second.conflict());
        QVERIFY2(second.errorText().contains(QStringLiteral("first's")), qPrintable(second.errorText()));
        QCOMPARE(inFile(first.path()).at(0).remarks, QStringLiteral("first's"));
        // 5 is the quantity order() gives, as the cell text in addAndReadById also shows. It
        // proves the refused edit never reached the file.
        QCOMPARE(inFile(first.path()).at(0).quantity, 5);
        // Read again, the edit goes through.
        QVERIFY(second.updateIfUnchanged(id, *second.record(id), edit));
        QVERIFY(!second.conflict());
        QCOMPARE(inFile(first.path()).at(0).quantity, 99);

        const OrderRecord late = order(QStringLiteral("O2"), QStringLiteral("B2"));
        QVERIFY(first.addToFreeBin(late));
        // The second store's own rows still show B2 as free. The refusal comes from the store
        // itself, and occupied tells it apart from other failures.
        QVERIFY(!second.addToFreeBin(late)); // before any news of the first one's record
        QVERIFY(second.occupied());
        QCOMPARE(second.errorText(), QStringLiteral("已有成品,不能放置!"));
        QCOMPARE(inFile(first.path()).size(), size_t(2));
        // C3 is still free, so this add goes through and clears the occupied flag.
        QVERIFY(second.addToFreeBin(order(QStringLiteral("O3"), QStringLiteral("C3"))));
        QVERIFY(!second.occupied());
        QCOMPARE(inFile(first.path()).size(), size_t(3));
    }

    void purgeDropsTheMarkedRecords()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        // B2 is given twice: one bin may hold two orders. In store order, the rows are A1, B2, C3,
        // B2.
        for (const char *bin : {"A1", "B2", "C3", "B2"})
            testenv::addOrder(store, QStringLiteral("O") + QLatin1String(bin), QLatin1String(bin), {}, 1, 0, 0);
        // In store order, index 2 is the C3 order.
        const qint64 c3 = store.rows().at(2).id;
        QVERIFY(store.remove(c3));
        QCOMPARE(store.count(), 4); // marked, not yet gone
        QVERIFY(store.purge());
        QVERIFY(!store.record(c3));
        // The purge keeps the remaining rows in the order they were stored.
        QCOMPARE(column(store, BinCode), (QStringList{"A1", "B2", "B2"}));

        OrderStore reopened;
        reopened.open(store.path());
        // A fresh store on the same location reads the same rows, so the purge reached the file
        // and not only memory.
        QCOMPARE(column(reopened, BinCode), (QStringList{"A1", "B2", "B2"}));
    }

    void seesOtherProcessWrites()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        QCOMPARE(store.count(), 0);
        {
            OrderStore writer; // another connection stands for another process
            writer.open(store.path());
            testenv::addOrder(writer, QStringLiteral("X"), QStringLiteral("D1"), {}, 1, 0, 0);
        }
        // The change from the closed writer shows up only after a while, so the count is polled.
        QTRY_COMPARE(store.count(), 1);
        QCOMPARE(store.rows().at(0).cellText(BinCode), QStringLiteral("D1"));
    }

    void transactionRollsBack()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        const qint64 kept = store.add(order(QStringLiteral("K"), QStringLiteral("A1"))).value_or(0);
        const std::vector<OrderRecord> before = store.rows();
        // Writes by id join the open transaction and go with it.
        QVERIFY(store.beginTransaction());
        QVERIFY(store.add(order(QStringLiteral("X"), QStringLiteral("D1"))));
        QVERIFY(store.setBin(kept, QStringLiteral("E5")));
        QVERIFY(store.remove(kept));
        // The count is two, kept plus X, because kept's removal is only a mark.
        QCOMPARE(store.count(), 2);
        // The rollback undoes the add, the move and the mark together, both in memory and in the
        // file.
        store.rollbackTransaction();
        QCOMPARE(store.rows(), before);
        QCOMPARE(inFile(store.path()), before);
    }

    void refusedFilesAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        // One file is 4096 bytes of 'x'. The other holds only the sixteen-byte header text with
        // nothing after it.
        QTest::newRow("garbage") << QByteArray(4096, 'x') << int(OrderStore::Status::Damaged);
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16) << int(OrderStore::Status::Damaged);
    }
    void refusedFilesAreLeftAlone()
    {
        // A server has no file to leave alone, so these rows apply only to the file run.
        if (onServer)
            QSKIP("a matter of store files");
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("库位数据.edb"));
        QVERIFY(platform::writeFileAtomic(path, content));
        OrderStore store;
        QCOMPARE(int(store.open(path)), status);
        QVERIFY(!store.isOpen());
        QCOMPARE(store.count(), 0);
        // After a refused open, writes fail too and set an error text.
        QVERIFY(!store.add(OrderRecord{}));
        QVERIFY(!store.errorText().isEmpty());
        QByteArray after;
        platform::readFile(path, &after);
        // The file must come back byte for byte as it was written.
        QCOMPARE(after, content);
    }

    void foreignDatabaseIsRefused()
    {
        if (onServer) {
            // A database with tables of somebody else's is neither used nor given ours.
            testenv::ServerDatabase db(testenv::ServerDatabase::Kind::Empty);
            // exec returns an error text, and an empty one means the statement ran.
            QCOMPARE(db.exec(QStringLiteral("CREATE TABLE t (x int)")), QString());
            OrderStore store;
            QCOMPARE(store.open(db.locator()), OrderStore::Status::NotOurs);
            // The query on our table gives a non-empty error text, which shows the open created no
            // table of ours.
            QCOMPARE(db.exec(QStringLiteral("SELECT 1 FROM \"库位数据\"")).isEmpty(), false);
            return;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.db"));
        // The file is made with one foreign table. Its bytes are read before and after the open,
        // so any change at all would fail the case.
        QVERIFY(runOnFile(path, {QStringLiteral("CREATE TABLE t (x)")}));
        QByteArray before;
        platform::readFile(path, &before);
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::NotOurs);
        QByteArray after;
        platform::readFile(path, &after);
        QCOMPARE(after, before);
    }

    void missingFileIsNotCreated()
    {
        if (onServer)
            QSKIP("a matter of store files");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.edb"));
        OrderStore store;
        int meanwhile = 0; // the caller's work runs whether the store opens or not
        // The callback runs once even though the open finds no file, and the open still creates
        // nothing.
        QCOMPARE(store.open(path, [&meanwhile] { ++meanwhile; }), OrderStore::Status::Missing);
        QCOMPARE(meanwhile, 1);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(store.count(), 0);
        QVERIFY(!store.record(1));
        // Reads and writes on an unopened store are refused, and none of them creates the file.
        QVERIFY(!store.update(1, OrderRecord{}));
        QVERIFY(!store.add(OrderRecord{}));
        QVERIFY(!QFileInfo::exists(path));
    }

    void queryViewFollowsProvider()
    {
        QTemporaryDir dir;
        OrderStore store;
        store.open(storeIn(dir));
        testenv::addOrder(store, QStringLiteral("X"), QStringLiteral("D1"), {}, 1, day(2008, 6, 1), 0);
        QueryView view(&store);
        // The store already holds a row, but the view shows nothing until it has a provider path.
        QCOMPARE(view.rowCount(), 0); // no provider path yet
        view.setProviderPath(store.path());
        QCOMPARE(view.rowCount(), 1);
        QCOMPARE(view.store()->rows().at(0).cellText(DateIn), QStringLiteral("2008年6月1日"));
        QCOMPARE(view.store()->rows().at(0).cellText(ShipDate), QString());
        // A zero ship date gives empty text in the view and platform::kMinDate as its date.
        QCOMPARE(view.store()->rows().at(0).cellDate(ShipDate), platform::kMinDate);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each object copies its flag into onServer in its own initTestCase, so the two runs do not
    // share a backend choice.
    TestOrderStore onFile(false);
    TestOrderStore onServerStore(true);
    // The file run comes first. The same command-line arguments go to both runs, so choosing cases
    // applies to each.
    const int fileFailures = QTest::qExec(&onFile, argc, argv);
    // The exit code is the sum of the two runs' failure counts, so it is zero only when both pass.
    return fileFailures + QTest::qExec(&onServerStore, argc, argv);
}
#include "test_orderstore.moc"
