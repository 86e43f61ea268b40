// The order list's "导出Excel", "导出CSV" and "打印订单", and "查找空库位", driven through the
// menus and the seams as a clerk would.

#include "binview/map/bins.h"
#include "binview/map/tableexport.h"
#include "binview/orders/freebinswindow.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/testenv.h"
#include "support/xlsxreader.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace binview;

namespace {

// Turns a calendar date at midnight into the numeric date the store keeps for order dates. The
// Excel test expects 26 June 2008 to reach the sheet as 39625.
double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Finds a menu action by its shown text and fires it, as a click would. The Application argument
// is taken but not used. QVERIFY2 returns only from this helper, so a missing action records a
// failure, and the test goes on and fails at its next check.
void trigger(Application &, QMenu *menu, const char *text)
{
    QAction *action = testenv::findAction(menu, QString::fromUtf8(text));
    QVERIFY2(action, text);
    action->trigger();
}

// One remark serves two tests. It is long enough to wrap over several lines of its column when
// printed. The exports must also carry it whole.
const QString kRemark = QStringLiteral("合库：纸箱三层，轻放勿压，放在靠墙一侧，等客户电话确认之后再安排出货，"
                                       "备用托盘在E区");

// Orders in A1, A2, B1, C1 and D1: two of them in zone A.
void addOrders(Application &app)
{
    // Five orders follow. A1, A2 and D1 are double bins, so together with B1 and C1 they take 2 +
    // 2 + 1 + 1 + 2 = 8 units. A ship date of 0 shows as 待定.
    OrderStore &s = app.store();
    testenv::addOrder(s, QStringLiteral("2008-100"), QStringLiteral("A2"), QStringLiteral("VC-7"), 5, day(2008, 6, 1),
                      day(2008, 6, 26));
    testenv::addOrder(s, QStringLiteral("2008-200"), QStringLiteral("B1"), QStringLiteral("VC-8"), 12, day(2008, 6, 2),
                      0, QStringLiteral("急"));
    // The order number starts with "=". The Excel export must keep it as text, and the CSV export
    // prefixes it with an apostrophe.
    testenv::addOrder(s, QStringLiteral("=2008-300"), QStringLiteral("A1"), QStringLiteral("XC-7"), 7, day(2008, 6, 3),
                      0, kRemark);
    testenv::addOrder(s, QStringLiteral("2008-400"), QStringLiteral("C1"), QStringLiteral("XC-9"), 1, day(2008, 6, 4),
                      day(2008, 7, 1));
    testenv::addOrder(s, QStringLiteral("2008-500"), QStringLiteral("D1"), QStringLiteral("XC-9"), 3, day(2008, 6, 5),
                      day(2008, 7, 2));
}

// The print dialog "chooses" a PDF file as the printer.
class PdfDialogs : public platform::testing::FakeDialogs {
public:
    // The accept-or-decline answer comes from FakeDialogs. Only an accepted dialog sends the
    // printer's output to pdfPath as PDF, so the pages can be read back. A declined dialog leaves
    // the printer untouched and writes no file.
    bool printDialog(QPrinter *printer, QWidget *parent) override
    {
        const bool accepted = FakeDialogs::printDialog(printer, parent);
        if (accepted) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
        }
        return accepted;
    }
    QString pdfPath;
};

// The fixture builds a full application on fake seams, with its own PdfDialogs in place of the
// default fake dialogs.
struct ListFixture : testenv::BinviewFixture {
    Application &startWithOrders()
    {
        // The dialogs are set into the seams before the Application is built from them. The PDF
        // path is set before any print can run.
        platform::Seams seams = fakes.seams();
        seams.dialogs = &dialogs;
        dialogs.pdfPath = run.path(QStringLiteral("订单.pdf"));
        app = std::make_unique<Application>(seams, run.dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
        // The orders are added after the main window is open. The list is then refreshed so that
        // it shows them.
        addOrders(*app);
        refreshOrderList(*app);
        return *app;
    }
    // Queues the text as the next answer to an input prompt, then runs the zone query, whose
    // prompt takes that answer.
    void zoneQuery(const QString &text)
    {
        dialogs.inputs.push_back(text);
        trigger(*app, app->mainWindow()->listMenu(), "按区域查询(&Q)");
    }
    PdfDialogs dialogs;
};

// Lists, in bins() order, the codes of bins whose zone tile is outlined. A bin whose mini tile
// disagrees with its zone tile appears as "mismatch X", so any comparison fails and names that
// bin.
QStringList outlined(MainWindow *w)
{
    QStringList out;
    for (const Bin &bin : bins()) {
        const bool zone = w->zoneTile(bin.code)->outlined();
        if (zone != w->miniTile(bin.code)->outlined())
            out << QStringLiteral("mismatch ") + bin.code;
        else if (zone)
            out << bin.code;
    }
    return out;
}

// Flattens the tree into one line per zone, followed by that zone's bins indented by two spaces.
QStringList treeTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int z = 0; z < tree->topLevelItemCount(); ++z) {
        QTreeWidgetItem *zone = tree->topLevelItem(z);
        out << zone->text(0);
        for (int b = 0; b < zone->childCount(); ++b)
            out << QStringLiteral("  ") + zone->child(b)->text(0);
    }
    return out;
}

} // namespace

class TestListTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A query's result goes out as shown: its rows in list order, real numbers and dates.
    void exportExcelOfAQuery()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        f.zoneQuery(QStringLiteral("A"));
        // Zone A holds only 2008-100 (in A2) and =2008-300 (in A1).
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), 2);

        // The name is queued as the save dialog's answer. Because it has no suffix, the export
        // appends the xlsx suffix it asked the dialog for.
        f.dialogs.fileNames = {f.run.path(QStringLiteral("导出"))}; // typed without a suffix
        trigger(app, app.mainWindow()->listMenu(), "导出Excel");
        QCOMPARE(f.dialogs.fileCaptions.last(), QStringLiteral("导出Excel"));
        QCOMPARE(f.dialogs.saveSuffixes.last(), QStringLiteral("xlsx"));
        // The dialog is offered 订单汇总.xlsx as its starting file.
        QCOMPARE(QFileInfo(f.dialogs.fileFolders.last()).fileName(), QStringLiteral("订单汇总.xlsx"));
        const QString path = f.run.path(QStringLiteral("导出.xlsx"));
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The success message gives the count, then CRLF, then the path with the added suffix.
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("导出成功！共2条订单。\r\n") + path);
        QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("提示"));

        const testenv::XlsxSheet sheet = testenv::readXlsx(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        const QStringList headers = {"订单号", "区域", "型号", "数量", "入库日期", "出库日期", "备注"};
        // Row 1 holds the seven headers in columns A to G, and each must be bold.
        for (int c = 0; c < 7; ++c) {
            const testenv::XlsxCell h = sheet.cells.value(QChar(u'A' + c) + QStringLiteral("1"));
            QCOMPARE(h.value, headers[c]);
            QVERIFY(h.bold);
        }
        // The pane is frozen at A2, so the header row stays in view while scrolling.
        QCOMPARE(sheet.frozenTopLeft, QStringLiteral("A2"));
        auto cell = [&](const char *ref) { return sheet.cells.value(QString::fromLatin1(ref)); };
        QCOMPARE(cell("A2").value, QStringLiteral("2008-100"));
        QCOMPARE(cell("B2").value, QStringLiteral("A2"));
        QCOMPARE(cell("D2").value, QStringLiteral("5"));
        // The quantity is written as a number, not as text.
        QVERIFY(!cell("D2").text);
        // The entry date keeps its numeric date value and gets a number format, so Excel shows it
        // as a date.
        QCOMPARE(cell("E2").value, QString::number(day(2008, 6, 1)));
        QVERIFY(!cell("E2").numberFormat.isEmpty());
        QCOMPARE(cell("F2").value, QStringLiteral("39625"));     // 26 June 2008
        QCOMPARE(cell("A3").value, QStringLiteral("=2008-300")); // text, never a formula
        QVERIFY(cell("A3").text);
        QCOMPARE(cell("F3").value, QStringLiteral("待定"));
        QCOMPARE(cell("G3").value, kRemark);
        // Only the two query rows are written, in rows 2 and 3.
        QVERIFY(!sheet.cells.contains(QStringLiteral("A4")));
        // The remarks column (7) is set wider than the zone column (2).
        QVERIFY(sheet.widths.value(7) > sheet.widths.value(2));
    }

    // The columns as the view shows them: moved and hidden ones too.
    void exportCsvAsShown()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        QTableView *view = app.mainWindow()->orderView();
        // Logical column 1 (区域) is moved to the first visual place.
        view->horizontalHeader()->moveSection(1, 0); // 区域 first
        // Columns 2 to 6 are hidden except 3 (数量) and 5 (出库日期). That leaves 区域, 订单号, 数量 and 出库日期
        // in view order.
        for (int c = 2; c < 7; ++c)
            view->setColumnHidden(c, c != 3 && c != 5);
        f.dialogs.fileNames = {f.run.path(QStringLiteral("导出.csv"))};
        trigger(app, app.mainWindow()->listMenu(), "导出CSV");
        QCOMPARE(f.dialogs.saveSuffixes.last(), QStringLiteral("csv"));
        // The file starts with the UTF-8 byte order mark and ends each line with CRLF. Dates are
        // written as yyyy-MM-dd, and a ship date of 0 as 待定.
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "区域,订单号,数量,出库日期\r\n"
                                    "A2,2008-100,5,2008-06-26\r\n"
                                    "B1,2008-200,12,待定\r\n"
                                    "A1,'=2008-300,7,待定\r\n"
                                    "C1,2008-400,1,2008-07-01\r\n"
                                    "D1,2008-500,3,2008-07-02\r\n";
        QCOMPARE(testenv::fileBytes(f.run.path(QStringLiteral("导出.csv"))), expected);
        // The 11 characters compared are "导出成功！共5条订单。"; the path that follows is not checked here.
        QCOMPARE(f.dialogs.messages.last().text.left(11), QStringLiteral("导出成功！共5条订单。"));
        const platform::testing::ProgressRecord shown = f.dialogs.progress.last();
        QCOMPARE(shown.title, QStringLiteral("导出CSV"));
        QCOMPARE(shown.label, QStringLiteral("正在导出订单……"));
        QVERIFY(shown.cancellable && !shown.cancelled);
        // For five rows, progress is reported only at 0 and at 100.
        QCOMPARE(shown.percents, (QList<int>{0, 100}));
        // The gaps between progress updates must stay under 250 ms.
        QVERIFY(shown.longestPauseMs < 250);
    }

    // A list longer than the rows read so far (it reads them as the view scrolls) exports them all.
    void exportOfALongListHasEveryRow()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        OrderStore &s = app.store();
        // Ten orders beyond a page make the list longer than what it reads at first.
        const int more = OrderListModel::kPageRows + 10;
        // The inserts run in one transaction.
        QVERIFY(s.beginTransaction());
        for (int i = 0; i < more; ++i)
            testenv::addOrder(s, QStringLiteral("L-%1").arg(i), QStringLiteral("E%1").arg(i % 12 + 1),
                              QStringLiteral("M"), 1, day(2008, 6, 1), 0);
        QVERIFY(s.commitTransaction());
        refreshOrderList(app);
        // This checks that the view has not yet read every row.
        QVERIFY(app.mainWindow()->orderList()->rowCount() < 5 + more);
        f.dialogs.fileNames = {f.run.path(QStringLiteral("全部.csv"))};
        trigger(app, app.mainWindow()->listMenu(), "导出CSV");
        const QList<QByteArray> lines = testenv::fileBytes(f.run.path(QStringLiteral("全部.csv"))).split('\n');
        // Splitting on '\n' gives the header, 5 + more orders, and an empty piece after the final
        // CRLF.
        QCOMPARE(lines.size(), 1 + 5 + more + 1); // the header, every order, the end
        QVERIFY(lines.at(5 + more).startsWith("L-" + QByteArray::number(more - 1) + ","));
        const QString done = QStringLiteral("导出成功！共%1条订单。").arg(5 + more);
        QCOMPARE(f.dialogs.messages.last().text.left(done.size()), done);
    }

    // An order of an older store with 1 MB of remarks: both exports go through, the cell cut
    // with its mark, and the message says so.
    void overlongRemarksAreCutAndSaid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("Excel") << QStringLiteral("导出Excel") << QStringLiteral("导出.xlsx");
        QTest::newRow("CSV") << QStringLiteral("导出CSV") << QStringLiteral("导出.csv");
    }
    void overlongRemarksAreCutAndSaid()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        ListFixture f;
        Application &app = f.startWithOrders();
        // 1 << 20 gives 1,048,576 characters of 注.
        testenv::addOrder(app.store(), QStringLiteral("2008-600"), QStringLiteral("E1"), QStringLiteral("XC-9"), 2,
                          day(2008, 6, 6), 0, QString(1 << 20, u'注'));
        refreshOrderList(app);
        const QString path = f.run.path(file);
        f.dialogs.fileNames = {path};
        trigger(app, app.mainWindow()->listMenu(), command.toUtf8().constData());
        QCOMPARE(f.dialogs.messages.size(), 1);
        const QString text = f.dialogs.messages[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("导出成功！共6条订单。\r\n") + path), qPrintable(text.left(200)));
        QVERIFY2(text.contains(QStringLiteral("其中 1 个单元格超过 Excel 的上限（32767 字），已截断")),
                 qPrintable(text));
        QVERIFY(text.contains(kCutMark));
        // The cut value is kMaxCellLength characters long with the mark included.
        const QString cut = QString(kMaxCellLength - kCutMark.size(), u'注') + kCutMark;
        if (file.endsWith(QStringLiteral(".xlsx"))) {
            const testenv::XlsxSheet sheet = testenv::readXlsx(path);
            QVERIFY2(sheet.ok, qPrintable(sheet.error));
            // The header is row 1, so the sixth order lands in row 7. G4 is the remark of
            // =2008-300, which must stay whole.
            QCOMPARE(sheet.cells.value(QStringLiteral("G7")).value, cut);
            QCOMPARE(sheet.cells.value(QStringLiteral("G4")).value, kRemark);
        } else {
            // In CSV the cut remark is the last field of the file's last line.
            QVERIFY(testenv::fileBytes(path).endsWith((u',' + cut + QStringLiteral("\r\n")).toUtf8()));
        }
    }

    void exportCancelledOrFailed()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        // Hidden files are included, so a half-written temporary file would also change this list.
        const QStringList before = QDir(f.run.dir.path()).entryList(QDir::Files | QDir::Hidden);
        // No file name is queued, so the save dialog returns as cancelled.
        trigger(app, app.mainWindow()->listMenu(), "导出Excel"); // no name queued: cancelled
        trigger(app, app.mainWindow()->listMenu(), "导出CSV");
        // Both save dialogs were shown, and neither export wrote or said anything.
        QCOMPARE(f.dialogs.fileCaptions.size(), 2);
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(QDir(f.run.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        // Cancelled while it writes: no file, nothing said.
        for (const char *command : {"导出Excel", "导出CSV"}) {
            f.dialogs.fileNames = {f.run.path(QStringLiteral("订单.out"))};
            // Asks the fake progress dialog to be cancelled at 0.
            f.dialogs.cancelAt.push_back(0);
            trigger(app, app.mainWindow()->listMenu(), command);
            QVERIFY(f.dialogs.progress.last().cancelled);
        }
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(QDir(f.run.dir.path()).entryList(QDir::Files | QDir::Hidden), before);

        // The folder does not exist, so the write fails.
        f.dialogs.fileNames = {f.run.path(QStringLiteral("无此文件夹/订单.xlsx"))};
        trigger(app, app.mainWindow()->listMenu(), "导出Excel");
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages[0].text.startsWith(QStringLiteral("导出失败！文件没有写入。\r\n原因：")),
                 qPrintable(f.dialogs.messages[0].text));
        QVERIFY(f.dialogs.messages[0].text.size() > 16); // with the reason
        // The failure is shown with the critical icon.
        QCOMPARE(f.dialogs.messages[0].icon, platform::Icon::Critical);
    }

    // Many rows on A4 pages: the header with title, date and query on each, page numbers, and
    // every column readable (a long remark wraps inside its column).
    void printTheList()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        // Adds 90 orders in bins A1 to A16 (i % 16 + 1), with quantity i and no ship date.
        // Together with A1 and A2, zone A then holds 92 orders.
        for (int i = 0; i < 90; ++i)
            testenv::addOrder(app.store(), QStringLiteral("2009-%1").arg(i, 3, 10, QChar(u'0')),
                              QStringLiteral("A%1").arg(i % 16 + 1), QStringLiteral("VC-%1").arg(i), i, day(2008, 6, 1),
                              0);
        f.zoneQuery(QStringLiteral("A"));
        // The list reads its rows as the view scrolls; the print takes every one of the 92.
        QCOMPARE(app.mainWindow()->orderList()->rowCount(), std::min(92, OrderListModel::kPageRows));

        // The print dialog is accepted, so PdfDialogs sends the print to pdfPath.
        f.dialogs.printAnswers = {true};
        trigger(app, app.mainWindow()->listMenu(), "打印订单");
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.value(0).text));
        const QString pdf = f.dialogs.pdfPath;
        QVERIFY(QFileInfo::exists(pdf));

        // Page count and page size are read with the pdfinfo tool.
        const QString info = testenv::toolOutput(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch pagesMatch = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pagesMatch.hasMatch(), qPrintable(info));
        const int pages = pagesMatch.captured(1).toInt();
        QVERIFY2(pages >= 2 && pages <= 5, qPrintable(info));
        // A4 measures 595 × 842 points.
        QVERIFY2(info.contains(QStringLiteral("595")) && info.contains(QStringLiteral("842")), qPrintable(info)); // A4

        QString all;
        for (int p = 1; p <= pages; ++p) {
            // Extracts one page at a time as UTF-8 text to standard output, so each page's header
            // can be checked on its own.
            const QString text =
                testenv::toolOutput(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                                     QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
            QVERIFY2(text.contains(QStringLiteral("订单汇总")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("打印日期：2008年6月26日")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("按区域查询：A")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("共92条订单")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("第%1页 共%2页").arg(p).arg(pages)), qPrintable(text));
            for (const char *h : {"订单号", "区域", "型号", "数量", "入库日期", "出库日期", "备注"})
                QVERIFY2(text.contains(QString::fromUtf8(h)), h);
            all += text;
        }
        // Whitespace is removed because wrapped cells break their text across lines.
        all.remove(QRegularExpression(QStringLiteral("\\s")));
        for (int i = 0; i < 90; ++i)
            QVERIFY2(all.contains(QStringLiteral("2009-%1").arg(i, 3, 10, QChar(u'0'))),
                     qPrintable(QString::number(i)));
        // This is the ship date of 2008-100, printed in the same form as the print date.
        QVERIFY(all.contains(QStringLiteral("2008年6月26日")));
        QVERIFY(all.contains(QStringLiteral("待定")));
        // The long remark is there whole, over several lines of its cell.
        QString remark = kRemark;
        // remove() changes the local copy, so the remark is compared without whitespace too.
        QVERIFY2(all.contains(remark.remove(QRegularExpression(QStringLiteral("\\s")))), qPrintable(all.left(2000)));
    }

    void printCancelledOrEmpty()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        // No print answer is queued, so the print dialog is declined.
        trigger(app, app.mainWindow()->listMenu(), "打印订单"); // the print dialog is cancelled
        QCOMPARE(f.dialogs.printDialogs, 1);
        QVERIFY(!QFileInfo::exists(f.dialogs.pdfPath));
        QVERIFY(f.dialogs.messages.isEmpty());

        // No bin matches zone Z. The query says so and leaves the list empty.
        f.zoneQuery(QStringLiteral("Z")); // nothing found (and said so): nothing to print
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("没有找到符合条件的订单。"));
        // With nothing listed, printing is refused before any dialog opens, so printDialogs stays
        // 1.
        trigger(app, app.mainWindow()->listMenu(), "打印订单");
        QCOMPARE(f.dialogs.printDialogs, 1);
        QCOMPARE(f.dialogs.messages.size(), 2);
        QCOMPARE(f.dialogs.messages[1].text, QStringLiteral("没有可打印的订单！"));
    }

    void freeBinsListedAndOutlined()
    {
        ListFixture f;
        Application &app = f.startWithOrders(); // A1, A2, B1, C1, D1 taken
        MainWindow *w = app.mainWindow();
        // Fill every bin but A3, B5, B6, D8 and E12: 2 + 1 + 1 + 2 + 1 = 7 units free.
        for (const Bin &bin : bins()) {
            // Every bin outside this list gets a one-unit order, so only A3, B5, B6, D8 and E12
            // stay free.
            if (!QStringList{"A1", "A2", "B1", "C1", "D1", "A3", "B5", "B6", "D8", "E12"}.contains(bin.code))
                testenv::addOrder(app.store(), QStringLiteral("9"), bin.code, QStringLiteral("M"), 1, day(2008, 6, 1),
                                  0);
        }
        // The number is typed with a full-width digit.
        f.dialogs.inputs = {QStringLiteral("５")}; // full-width digits count
        trigger(app, w->binMenu(), "查找空库位");
        QCOMPARE(f.dialogs.inputPrompts.last(), QStringLiteral("请输入需要的库位数（A、D区的双库位算两个）"));
        QVERIFY(f.dialogs.messages.isEmpty());
        FreeBinsWindow *window = w->orderCommands()->freeBinsWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("查找空库位"));
        // Five units are needed and seven are free: A3 (double, 2), B5 (1), B6 (1), D8 (double, 2)
        // and E12 (1).
        QCOMPARE(window->summary()->text(), QStringLiteral("需要5库位，空闲7库位。双击库位加入订单。"));
        QCOMPARE(treeTexts(window->list()),
                 (QStringList{"A区：1个空库位，2库位", "  A3（双库位）", "B区：2个空库位，2库位", "  B5", "  B6",
                              "D区：1个空库位，2库位", "  D8（双库位）", "E区：1个空库位，1库位", "  E12"}));
        QCOMPARE(outlined(w), (QStringList{"A3", "B5", "B6", "D8", "E12"}));

        // The next command ends the outlines and the list.
        trigger(app, w->listMenu(), "显示全部");
        QCOMPARE(outlined(w), QStringList{});
        QVERIFY(!w->orderCommands()->freeBinsWindow());

        // A double-click on a listed bin opens "单一库位" for it on its zone's page.
        f.dialogs.inputs = {QStringLiteral("1")};
        trigger(app, w->binMenu(), "查找空库位");
        window = w->orderCommands()->freeBinsWindow();
        QVERIFY(window);
        QTreeWidget *tree = window->list();
        // Top-level item 1 is zone B, and its child 1 is B6, which comes after B5.
        QTreeWidgetItem *b6 = tree->topLevelItem(1)->child(1);
        QCOMPARE(FreeBinsWindow::binOf(b6), QStringLiteral("B6"));
        // Mouse events need the window to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint at = tree->visualItemRect(b6).center();
        // The single click selects the item, then the double click opens the bin.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(app.orderCommands()->session().currentBin, QStringLiteral("B6"));
        OrderEntryWindow *entry = orderEntryWindow(app);
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(entry->pages()->currentIndex(), int(OrderEntryWindow::SinglePage));
        // The main window's tabs switch to the bin's zone page, index 2.
        QCOMPARE(w->tabs()->currentIndex(), 2);
        QCOMPARE(outlined(w), QStringList{});
        // The window goes away later rather than at once, so the test waits for it.
        QTRY_VERIFY(!w->orderCommands()->freeBinsWindow());

        // Closing the list ends its outlines as well.
        f.dialogs.inputs = {QStringLiteral("2")};
        trigger(app, w->binMenu(), "查找空库位");
        // With 2 needed, all five free bins are still outlined.
        QCOMPARE(outlined(w).size(), 5);
        w->orderCommands()->freeBinsWindow()->close();
        QCOMPARE(outlined(w), QStringList{});
    }

    void freeBinsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("请正确输入库位数！");
        QTest::newRow("empty") << QString() << bad;
        QTest::newRow("zero") << QStringLiteral("0") << bad;
        QTest::newRow("negative") << QStringLiteral("-2") << bad;
        QTest::newRow("letters") << QStringLiteral("两个") << bad;
        // 80 asks for more than the 79 free units: 87 in all, minus the 8 taken.
        QTest::newRow("more than free") << QStringLiteral("80")
                                        << QStringLiteral("空库位不足！需要80库位，只有79库位空闲。");
    }
    void freeBinsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        ListFixture f;
        // The five stored orders fill 8 of the bin units.
        Application &app = f.startWithOrders(); // 5 bins, 8 units taken: 79 free
        MainWindow *w = app.mainWindow();
        f.dialogs.inputs = {entry};
        trigger(app, w->binMenu(), "查找空库位");
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text, message);
        QVERIFY(!w->orderCommands()->freeBinsWindow());
        QCOMPARE(outlined(w), QStringList{});

        // nullopt stands for a cancelled prompt. The message count must stay at 1.
        f.dialogs.inputs = {std::nullopt}; // cancelled: nothing
        trigger(app, w->binMenu(), "查找空库位");
        QCOMPARE(f.dialogs.messages.size(), 1);
    }

    // A query's hits are outlined the same way until the next command.
    void queryHitsOutlined()
    {
        ListFixture f;
        Application &app = f.startWithOrders();
        MainWindow *w = app.mainWindow();
        f.zoneQuery(QStringLiteral("A"));
        // Outlines follow bins() order.
        QCOMPARE(outlined(w), (QStringList{"A1", "A2"}));
        f.zoneQuery(QStringLiteral("B"));
        // A new query replaces the previous outlines.
        QCOMPARE(outlined(w), QStringList{"B1"});
        // Finds a top-level menu by its title. It gives nullptr when no title matches, and
        // trigger's check then fails.
        auto menuBar = [w](const QString &title) {
            for (QAction *menu : w->menuBar()->actions()) {
                if (testenv::menuTitle(menu) == title)
                    return menu->menu();
            }
            return static_cast<QMenu *>(nullptr);
        };
        // 库位总览 counts as a next command and clears the outlines.
        trigger(app, menuBar(QStringLiteral("库位查看")), "库位总览");
        QCOMPARE(outlined(w), QStringList{});

        // The order number query of the menu "订单操作" (Ctrl+Shift+F) outlines its hits as well.
        f.dialogs.inputs = {QStringLiteral("2008-5")};
        trigger(app, menuBar(QStringLiteral("订单操作")), "按订单查询");
        QCOMPARE(outlined(w), QStringList{"D1"});
        QCOMPARE(w->orderCommands()->shownQuery(), QStringLiteral("按订单查询：2008-5"));
        trigger(app, w->listMenu(), "显示全部");
        QCOMPARE(outlined(w), QStringList{});
        // 显示全部 clears both the outlines and the shown query text.
        QCOMPARE(w->orderCommands()->shownQuery(), QString());
    }
};

// Builds the test's main, which creates the application object the widget tests need.
QTEST_MAIN(TestListTools)
#include "test_listtools.moc"
