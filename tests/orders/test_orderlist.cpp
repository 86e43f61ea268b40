// The order list model: rows kept as records and formatted when shown must read exactly as the
// rows formatted up front did, and keep their record ids.

#include "binview/orders/orderlist.h"
#include "platform/dates.h"
#include "support/testenv.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace binview;

namespace {

OrderRecord record(qint64 id, const QString &bin, double ship, const QString &remarks)
{
    OrderRecord r;
    r.id = id;
    r.orderNo = QStringLiteral("SO-%1").arg(id);
    r.bin = bin;
    r.model = QStringLiteral("M");
    r.quantity = int(id) * 3;
    r.dateIn = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 1), QTime(0, 0)));
    r.shipDate = ship;
    r.remarks = remarks;
    return r;
}

} // namespace

class TestOrderList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsFromRecordsReadAsFormattedRows()
    {
        const double ship = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 28), QTime(15, 30)));
        const std::vector<OrderRecord> records = {
            record(4, QStringLiteral("A1"), ship, QString()),
            record(9, QStringLiteral("C5"), platform::kEmptyDate, QStringLiteral("杂物")),
            record(12, QStringLiteral("E12"), 1.0, QStringLiteral("x"))};
        OrderListModel model;
        model.appendRecords(records);
        // A row given formatted after them, as a query gives its rows.
        model.appendRows({orderRowOf(record(20, QStringLiteral("B8"), ship, QStringLiteral("q")))});
        QCOMPARE(model.rowCount(), 4);

        for (int row = 0; row < 3; ++row) {
            const OrderRow expected = orderRowOf(records[size_t(row)]);
            for (int c = 0; c < 7; ++c) {
                const QModelIndex index = model.index(row, c);
                QCOMPARE(model.data(index, Qt::DisplayRole).toString(), expected.cells[size_t(c)]);
                QCOMPARE(model.data(index, Qt::ToolTipRole).toString(), expected.cells[size_t(c)]);
            }
            QCOMPARE(model.at(row).id, expected.id);
            QCOMPARE(model.row(row), expected.cells);
            QCOMPARE(model.cell(row, 5), expected.cells[5]); // after the row was asked for whole
        }
        QCOMPARE(model.cell(1, 5), QStringLiteral("待定"));
        QCOMPARE(model.at(3).id, qint64(20));
        QCOMPARE(model.idAt(0), qint64(4));
        QCOMPARE(model.idAt(3), qint64(20));
        QCOMPARE(model.cell(3, 6), QStringLiteral("q"));

        // A row put in place of another shows the new row and its id.
        const OrderRow replacement = orderRowOf(record(30, QStringLiteral("D2"), ship, QStringLiteral("新")));
        model.setRow(1, replacement);
        QCOMPARE(model.at(1).id, qint64(30));
        QCOMPARE(model.idAt(1), qint64(30));
        QCOMPARE(model.cell(1, 6), QStringLiteral("新"));
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("D2"));

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        model.appendRecords({records[2]});
        QCOMPARE(model.row(0), orderRowOf(records[2]).cells);
    }

    // Rows gone from the store leave a list that shows the store's records; any other list is
    // left as it is, for a fill to make it again.
    void keepsOnlyTheStoresRows()
    {
        const double ship = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 28), QTime(0, 0)));
        std::vector<OrderRecord> store;
        for (qint64 id : {2, 3, 5, 8, 13})
            store.push_back(record(id, QStringLiteral("B%1").arg(id), ship, QString()));
        const auto without = [&](std::initializer_list<qint64> ids) {
            std::vector<OrderRecord> rows;
            for (const OrderRecord &r : store) {
                if (std::find(ids.begin(), ids.end(), r.id) == ids.end())
                    rows.push_back(r);
            }
            return rows;
        };
        const auto cellsOf = [](const OrderListModel &m) {
            std::vector<OrderRow> out;
            for (int row = 0; row < m.rowCount(); ++row)
                out.push_back(m.at(row));
            return out;
        };
        const auto expectRows = [&](const OrderListModel &m, const std::vector<OrderRecord> &rows) {
            QCOMPARE(m.rowCount(), int(rows.size()));
            for (int row = 0; row < m.rowCount(); ++row) {
                QCOMPARE(m.idAt(row), rows[size_t(row)].id);
                QCOMPARE(m.row(row), orderRowOf(rows[size_t(row)]).cells);
            }
        };

        // Gone from the start, the middle and the end; a row asked for whole and a row written
        // back formatted (as an edit does) stay right.
        OrderListModel model;
        model.appendRecords(store);
        model.at(1);
        model.setRow(3, orderRowOf(store[3]));
        const std::vector<OrderRecord> left = without({2, 5, 13});
        QVERIFY(model.keepRowsOf(left));
        expectRows(model, left);
        QVERIFY(model.keepRowsOf(left)); // nothing more gone
        expectRows(model, left);

        struct Case {
            const char *name;
            std::function<void(OrderListModel &)> list;
            std::vector<OrderRecord> rows;
        };
        std::vector<OrderRecord> edited = store;
        edited[2].remarks = QStringLiteral("改");
        std::vector<OrderRecord> added = store;
        added.push_back(record(21, QStringLiteral("C1"), ship, QString()));
        const std::vector<Case> refused = {
            {"a record changed", [&](OrderListModel &m) { m.appendRecords(store); }, edited},
            {"a record added", [&](OrderListModel &m) { m.appendRecords(store); }, added},
            {"a query's rows", [&](OrderListModel &m) { m.appendRows({orderRowOf(store[0]), orderRowOf(store[3])}); },
             store},
            {"a row written with other texts",
             [&](OrderListModel &m) {
                 m.appendRecords(store);
                 m.setRow(2, orderRowOf(edited[2]));
             },
             store},
            {"an empty list", [](OrderListModel &) {}, store},
        };
        for (const Case &c : refused) {
            OrderListModel m;
            c.list(m);
            const std::vector<OrderRow> before = cellsOf(m);
            QVERIFY2(!m.keepRowsOf(c.rows), c.name);
            const std::vector<OrderRow> after = cellsOf(m);
            QVERIFY2(after.size() == before.size(), c.name);
            for (size_t i = 0; i < after.size(); ++i)
                QVERIFY2(after[i].id == before[i].id && after[i].cells == before[i].cells, c.name);
        }
    }

    // A list filled from the store keeps no records of its own: its rows read the store's, also
    // after rows before them went, and keep to the rows a command gave them.
    void rowsFilledFromTheStoreReadItsRecords()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        QVERIFY(OrderStore::createEmpty(path));
        OrderStore store;
        QCOMPARE(store.open(path), OrderStore::Status::Open);
        for (int i = 1; i <= 40; ++i)
            testenv::addOrder(store, QStringLiteral("SO-%1").arg(i), QStringLiteral("B%1").arg(i % 17 + 1),
                              QStringLiteral("M"), i, 0, i % 3 ? 1.0 : 0.0, QStringLiteral("r%1").arg(i));
        const auto expectStore = [&](const OrderListModel &m) {
            const std::vector<OrderRecord> &rows = store.rows();
            QCOMPARE(m.rowCount(), int(rows.size()));
            for (int row = 0; row < m.rowCount(); ++row) {
                QCOMPARE(m.idAt(row), rows[size_t(row)].id);
                for (int c = 0; c < 7; ++c)
                    QCOMPARE(m.cell(row, c), rows[size_t(row)].displayText(c + 1));
            }
        };

        OrderListModel model;
        QCOMPARE(orderListFill(store, model), 40);
        expectStore(model);
        const qint64 edited = model.idAt(7);
        model.setRow(7, orderRowOf(*store.record(edited))); // as an edit writes its row back

        // Rows go from the start, the middle and the end: before the list is brought in step,
        // the rows after them still show their own records and a row gone shows nothing.
        const std::vector<qint64> gone = {model.idAt(0), model.idAt(2), model.idAt(20), model.idAt(39)};
        const qint64 after = model.idAt(30);
        QVERIFY(store.beginTransaction());
        for (qint64 id : gone)
            QVERIFY(store.remove(id));
        QVERIFY(store.purge());
        QVERIFY(store.commitTransaction());
        QCOMPARE(model.cell(30, 0), store.record(after)->orderNo);
        QCOMPARE(model.cell(39, 0), QString());
        QCOMPARE(model.at(39).id, gone[3]);
        QVERIFY(model.keepRowsOf(store.rows()));
        expectStore(model);

        // A new order's row after the store's rows; records appended after them make the list
        // copy what it shows, which then stays as it was.
        testenv::addOrder(store, QStringLiteral("SO-41"), QStringLiteral("C5"), QStringLiteral("M"), 1, 0, 0);
        const OrderRecord newest = store.rows().back();
        model.appendRows({orderRowOf(newest)});
        QVERIFY(model.keepRowsOf(store.rows()));
        expectStore(model);
        OrderRecord extra = newest;
        extra.remarks = QStringLiteral("查询");
        model.appendRecords({extra});
        QVERIFY(store.setRemarks(newest.id, QStringLiteral("改")));
        QCOMPARE(model.cell(model.rowCount() - 1, 6), QStringLiteral("查询"));
        QCOMPARE(model.cell(model.rowCount() - 2, 6), QString());
        QCOMPARE(model.cell(0, 0), store.rows().front().orderNo);

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(orderListFill(store, model), 37);
        expectStore(model);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.at(row).cells, orderRowOf(store.rows()[size_t(row)]).cells);
    }
};

QTEST_GUILESS_MAIN(TestOrderList)
#include "test_orderlist.moc"
