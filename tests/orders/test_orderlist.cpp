// The order list model: rows kept as records and formatted when shown must read exactly as the
// rows formatted up front did, and keep their record ids.

#include "binview/map/orderhistory.h"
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

// A store of n orders at path: their bins, ship dates and remarks varied.
void fillStore(const QString &path, OrderStore &store, int n)
{
    QVERIFY(OrderStore::createEmpty(path));
    QCOMPARE(store.open(path), OrderStore::Status::Open);
    QVERIFY(store.beginTransaction());
    for (int i = 1; i <= n; ++i)
        testenv::addOrder(store, QStringLiteral("SO-%1").arg(i), QStringLiteral("B%1").arg(i % 17 + 1),
                          QStringLiteral("M"), i, 0, i % 3 ? 1.0 : 0.0, QStringLiteral("r%1").arg(i));
    QVERIFY(store.commitTransaction());
}

// The list shows every row of the store, in its order, with its ids.
void expectStore(OrderStore &store, const OrderListModel &m)
{
    const std::vector<OrderRecord> rows = store.rows();
    QCOMPARE(m.rowCount(), int(rows.size()));
    for (int row = 0; row < m.rowCount(); ++row) {
        QCOMPARE(m.idAt(row), rows[size_t(row)].id);
        for (int c = 0; c < 7; ++c)
            QCOMPARE(m.cell(row, c), rows[size_t(row)].displayText(c + 1));
    }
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

    // A list showing the store reads it as the view needs: its ids a page at a time as the view
    // scrolls, the records of the pages drawn. A record changed shows at once; rows gone or come
    // show once the list is shown again, as far down as it was.
    void aListOfTheStoreReadsItOnDemand()
    {
        testenv::RunFolder run;
        const QString path = run.path(QStringLiteral("s.edb"));
        OrderStore store;
        const int n = 2 * OrderListModel::kPageRows + 40;
        fillStore(path, store, n);
        if (QTest::currentTestFailed())
            return;
        OrderListModel model;
        orderListFill(store, model);
        QCOMPARE(model.rowCount(), OrderListModel::kPageRows);
        QCOMPARE(model.pagesRead(), 0);
        QCOMPARE(model.cell(3, 0), QStringLiteral("SO-4"));
        QCOMPARE(model.cell(OrderListModel::kPageRows - 1, 0),
                 QStringLiteral("SO-%1").arg(OrderListModel::kPageRows)); // the same page
        QCOMPARE(model.pagesRead(), 1);
        while (model.canFetchMore())
            model.fetchMore();
        expectStore(store, model);
        QCOMPARE(model.pagesRead(), 3);

        // A record changed: its row reads it again; the others are not read again.
        const int second = OrderListModel::kPageRows + 44; // a row of the second page
        const qint64 edited = model.idAt(second);
        model.at(second); // kept formatted
        QVERIFY(store.setRemarks(edited, QStringLiteral("改")));
        QCOMPARE(model.cell(second, 6), QStringLiteral("改"));
        QCOMPARE(model.row(second)[6], QStringLiteral("改"));
        QCOMPARE(model.pagesRead(), 4);

        // Rows gone: until the list is shown again a row gone shows nothing.
        const std::vector<qint64> gone = {model.idAt(0), model.idAt(2), model.idAt(n - 1)};
        QVERIFY(store.beginTransaction());
        QVERIFY(store.removeAndPurge(gone, HistoryAction::Deleted));
        QVERIFY(store.commitTransaction());
        QCOMPARE(model.cell(0, 0), QString());
        QCOMPARE(model.at(n - 1).id, gone[2]);
        model.showStore(store);
        expectStore(store, model); // as far down as it was: every row

        // A new order comes in after the rows read.
        testenv::addOrder(store, QStringLiteral("SO-N"), QStringLiteral("C5"), QStringLiteral("M"), 1, 0, 0);
        model.takeInNewRecords();
        expectStore(store, model);
        // A list not read to its end reads nothing for a new order: it comes with the last page.
        OrderListModel top;
        top.showStore(store);
        testenv::addOrder(store, QStringLiteral("SO-M"), QStringLiteral("C6"), QStringLiteral("M"), 1, 0, 0);
        top.takeInNewRecords();
        QCOMPARE(top.rowCount(), OrderListModel::kPageRows);
        while (top.canFetchMore())
            top.fetchMore();
        expectStore(store, top);
        model.takeInNewRecords();
        expectStore(store, model);

        // Rows given after the store's make the list copy what it shows, which then stays.
        OrderRecord extra = store.rows().back();
        extra.remarks = QStringLiteral("查询");
        model.appendRecords({extra});
        QVERIFY(!model.showsStore());
        QVERIFY(store.setRemarks(extra.id, QStringLiteral("改")));
        QCOMPARE(model.cell(model.rowCount() - 1, 6), QStringLiteral("查询"));
        QCOMPARE(model.cell(model.rowCount() - 2, 6), QString());
        QCOMPARE(model.cell(0, 0), store.rows().front().orderNo);

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        orderListFill(store, model);
        QCOMPARE(model.rowCount(), OrderListModel::kPageRows);
        while (model.canFetchMore())
            model.fetchMore();
        expectStore(store, model);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.at(row).cells, orderRowOf(store.rows()[size_t(row)]).cells);
    }
};

QTEST_GUILESS_MAIN(TestOrderList)
#include "test_orderlist.moc"
