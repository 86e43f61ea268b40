// Exporting a table to .xlsx and .csv: the cells a spreadsheet reads back, the CSV bytes, and
// failed writes that leave the old file alone.

#include "binview/map/tableexport.h"
#include "platform/dates.h"
#include "platform/files.h"

#include "support/testenv.h"
#include "support/xlsxreader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace binview;

namespace {

double day(int y, int m, int d)
{
    return platform::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

const QString kLongRemark = QStringLiteral("合库：纸箱三层，轻放，勿压");

ExportTable sample()
{
    ExportTable t;
    t.sheetName = QStringLiteral("订单汇总");
    t.headers = {QStringLiteral("订单号"), QStringLiteral("区域"), QStringLiteral("数量"), QStringLiteral("出库日期"),
                 QStringLiteral("备注")};
    t.rows.push_back({ExportCell::ofText(QStringLiteral("2008-100")), ExportCell::ofText(QStringLiteral("A1")),
                      ExportCell::ofNumber(5), ExportCell::ofDate(day(2008, 6, 26)), ExportCell::ofText(kLongRemark)});
    t.rows.push_back({ExportCell::ofText(QStringLiteral("其他货物")), ExportCell::ofText(QStringLiteral("B3")),
                      ExportCell::ofNumber(0), ExportCell::ofText(QStringLiteral("待定")), ExportCell::ofText({})});
    return t;
}

// rows numbered rows, "N1" … ; with failAt, the source cannot read its row failAt.
ExportSource numbered(int rows, int failAt = 0)
{
    ExportSource source;
    source.sheetName = QStringLiteral("操作记录");
    source.headers = {QStringLiteral("序号"), QStringLiteral("内容")};
    source.next = [rows, failAt, row = 0](std::vector<ExportCell> *cells, QString *error) mutable {
        if (++row == failAt) {
            *error = QStringLiteral("disk I/O error");
            return false;
        }
        *cells = {ExportCell::ofText(QStringLiteral("N%1").arg(row)), ExportCell::ofNumber(row)};
        return row <= rows;
    };
    return source;
}

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestTableExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void xlsxCellsAsASpreadsheetReadsThem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("订单.xlsx"));
        QString error;
        QVERIFY2(writeXlsx(sample(), path, &error), qPrintable(error));
        const testenv::XlsxSheet sheet = testenv::readXlsx(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));

        // A bold header row, frozen below it.
        for (const char *ref : {"A1", "B1", "C1", "D1", "E1"})
            QVERIFY2(sheet.cells.value(QString::fromLatin1(ref)).bold, ref);
        QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("订单号"));
        QCOMPARE(sheet.frozenTopLeft, QStringLiteral("A2"));

        // Text stays text (an order number that looks like arithmetic too), numbers are numbers.
        const testenv::XlsxCell orderNo = sheet.cells.value("A2");
        QVERIFY(orderNo.text && !orderNo.bold);
        QCOMPARE(orderNo.value, QStringLiteral("2008-100"));
        QCOMPARE(sheet.cells.value("E2").value, kLongRemark);
        const testenv::XlsxCell quantity = sheet.cells.value("C2");
        QVERIFY(!quantity.text);
        QCOMPARE(quantity.value, QStringLiteral("5"));
        QCOMPARE(sheet.cells.value("C3").value, QStringLiteral("0"));

        // 26 June 2008 is Excel's serial 39625, shown with a date format; "待定" is text.
        const testenv::XlsxCell date = sheet.cells.value("D2");
        QVERIFY(!date.text);
        QCOMPARE(date.value, QStringLiteral("39625"));
        QVERIFY2(date.numberFormat.contains(u'年') && date.numberFormat.contains(u'd'), qPrintable(date.numberFormat));
        QCOMPARE(sheet.cells.value("D3").value, QStringLiteral("待定"));
        QVERIFY(sheet.cells.value("D3").text);
        QVERIFY(!sheet.cells.contains("E3")); // an empty text writes no cell

        // Columns fit their widest text, a Chinese character counting twice.
        QCOMPARE(sheet.widths.size(), 5);
        QVERIFY2(sheet.widths.value(5) >= 2 * kLongRemark.size(), qPrintable(QString::number(sheet.widths.value(5))));
        QVERIFY(sheet.widths.value(4) >= QStringLiteral("2008年6月26日").size() + 3);
        QVERIFY(sheet.widths.value(2) < sheet.widths.value(1));
    }

    void csvBytes()
    {
        ExportTable t = sample();
        t.rows.push_back({ExportCell::ofText(QStringLiteral("a,b")), ExportCell::ofText(QStringLiteral("说\"明\"")),
                          ExportCell::ofNumber(-3), ExportCell::ofDate(day(2008, 7, 1) + 0.5),
                          ExportCell::ofText(QStringLiteral("两行\r\n第二行"))});
        // Texts a spreadsheet would run as formulas are kept as text.
        t.rows.push_back({ExportCell::ofText(QStringLiteral("=1+2")), ExportCell::ofText(QStringLiteral("@A1")),
                          ExportCell::ofNumber(12), ExportCell::ofText(QStringLiteral("+8")),
                          ExportCell::ofText(QStringLiteral("-x"))});
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "订单号,区域,数量,出库日期,备注\r\n"
                                    "2008-100,A1,5,2008-06-26,合库：纸箱三层，轻放，勿压\r\n"
                                    "其他货物,B3,0,待定,\r\n"
                                    "\"a,b\",\"说\"\"明\"\"\",-3,2008-07-01 12:00,\"两行\r\n第二行\"\r\n"
                                    "'=1+2,'@A1,12,'+8,'-x\r\n";
        QCOMPARE(binview::csvBytes(t), expected);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("订单.csv"));
        QString error;
        QVERIFY2(writeCsv(t, path, &error), qPrintable(error));
        QCOMPARE(testenv::fileBytes(path), expected);
    }

    // Excel holds at most 32 767 characters in a cell: a longer text (an older store's remarks)
    // is cut to that, with a mark at the end, and the rest of the table goes out as it is.
    void overlongCellsAreCut()
    {
        const QString exact(kMaxCellLength, u'满');
        // A character of two UTF-16 units that the cut would split: it goes whole.
        const qsizetype keep = kMaxCellLength - kCutMark.size();
        const QString split = QString(keep - 1, u'x') + QString::fromUcs4(U"\U00020000") + QString(100, u'y');
        ExportTable t = sample();
        t.rows[0][4] = ExportCell::ofText(QString(40000, u'长'));
        t.rows[1][0] = ExportCell::ofText(exact);
        t.rows[1][4] = ExportCell::ofText(split);
        t.rows.push_back({ExportCell::ofText(u'=' + QString(50000, u'1'))});
        QCOMPARE(cutCellCount(t), 3);

        const QString cutLong = QString(keep, u'长') + kCutMark;
        const QString cutSplit = QString(keep - 1, u'x') + kCutMark;
        const QString cutFormula = u'=' + QString(keep - 1, u'1') + kCutMark;
        QCOMPARE(cutLong.size(), kMaxCellLength);
        QCOMPARE(cutToCell(split), cutSplit);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("订单.xlsx"));
        QString error;
        QVERIFY2(writeXlsx(t, path, &error), qPrintable(error));
        const testenv::XlsxSheet sheet = testenv::readXlsx(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.cells.value("E2").value, cutLong);
        QCOMPARE(sheet.cells.value("A3").value, exact);
        QCOMPARE(sheet.cells.value("E3").value, cutSplit);
        QCOMPARE(sheet.cells.value("A4").value, cutFormula);
        QCOMPARE(sheet.cells.value("B2").value, QStringLiteral("A1")); // the rest as it is

        // The CSV file cuts the same cells the same way (a formula-like text keeps its apostrophe).
        const QStringList lines = QString::fromUtf8(binview::csvBytes(t).mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(1).section(u',', 4), cutLong);
        QCOMPARE(lines.value(2).section(u',', 0, 0), exact);
        QCOMPARE(lines.value(2).section(u',', 4), cutSplit);
        QCOMPARE(lines.value(3), u'\'' + cutFormula);
    }

    void failedWritesLeaveTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("订单.xlsx"));
        QVERIFY(platform::writeFileAtomic(path, "old"));

        // A sheet name Excel does not take: the workbook cannot be made.
        ExportTable t = sample();
        t.sheetName = QStringLiteral("订单[1]");
        QString error;
        QVERIFY(!writeXlsx(t, path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(testenv::fileBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("订单.xlsx")});

        // A folder that is not there.
        const QString nowhere = dir.filePath(QStringLiteral("无此文件夹/订单"));
        error.clear();
        QVERIFY(!writeXlsx(sample(), nowhere + QStringLiteral(".xlsx"), &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!writeCsv(sample(), nowhere + QStringLiteral(".csv"), &error));
        QVERIFY(!error.isEmpty());

        // A good write replaces the old file.
        QVERIFY(writeXlsx(sample(), path, &error));
        QVERIFY(testenv::fileBytes(path).startsWith("PK"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("订单.xlsx")});
    }

    // An export killed mid-way leaves its temporary files beside its target; the next export to
    // that folder removes them (not one another program may be writing now, nor other files).
    // An owner-only export stays owner-only.
    void exportClearsItsLeftoversAndKeepsPrivacy()
    {
        QTemporaryDir dir;
        const QStringList aged{QStringLiteral("旧导出.xlsx~Ab12Cd.tmp"), QStringLiteral(".旧导出.xlsx~Zz12Cd.tmp"),
                               QStringLiteral("清单.csv~Ab12Cd.tmp")};
        const QStringList stay{QStringLiteral("报告.docx~Ab12Cd.tmp"), QStringLiteral("notes.txt")};
        const QString young = QStringLiteral("正在导出.xlsx~Qq12Cd.tmp");
        for (const QString &name : aged + stay + QStringList{young}) {
            QVERIFY(platform::writeFileAtomic(dir.filePath(name), "x"));
            if (name == young)
                continue;
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const QString xlsx = dir.filePath(QStringLiteral("订单.xlsx"));
        const QString csv = dir.filePath(QStringLiteral("订单.csv"));
        QString error;
        QVERIFY2(writeXlsx(sample(), xlsx, &error, platform::FileAccess::Private), qPrintable(error));
        QVERIFY2(writeCsv(sample(), csv, &error, platform::FileAccess::Private), qPrintable(error));
        QStringList expected = stay + QStringList{young, QStringLiteral("订单.xlsx"), QStringLiteral("订单.csv")};
        expected.sort();
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        found.sort();
        QCOMPARE(found, expected);
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        for (const QString &path : {xlsx, csv}) {
            QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
            QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
        }
    }

    // Rows beyond a sheet's continue on the next sheet, under the same header, frozen below it;
    // a sheet is never left empty at the end. (A sheet of 3 rows stands in for Excel's 1 048 576.)
    void workbookContinuesOnNextSheets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sheets");
        const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {7, 4}};
        for (const auto &[rows, sheets] : cases)
            QTest::addRow("%d rows", rows) << rows << sheets;
    }
    void workbookContinuesOnNextSheets()
    {
        QFETCH(int, rows);
        QFETCH(int, sheets);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("记录.xlsx"));
        ExportOptions options;
        options.sheetRows = 3;
        const ExportOutcome outcome = exportXlsx(numbered(rows), path, options);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.rows, qint64(rows));
        QCOMPARE(outcome.sheets, sheets);
        QStringList names{QStringLiteral("操作记录")};
        for (int n = 2; n <= sheets; ++n)
            names.append(QStringLiteral("操作记录 (%1)").arg(n));
        QCOMPARE(testenv::xlsxSheetNames(path), names);
        int next = 1;
        for (int n = 1; n <= sheets; ++n) {
            const testenv::XlsxSheet sheet = testenv::readXlsx(path, n);
            QVERIFY2(sheet.ok, qPrintable(sheet.error));
            QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("序号"));
            QVERIFY(sheet.cells.value("B1").bold);
            QCOMPARE(sheet.frozenTopLeft, QStringLiteral("A2"));
            for (int row = 2; row <= 3 && next <= rows; ++row, ++next) {
                QCOMPARE(sheet.cells.value(QStringLiteral("A%1").arg(row)).value, QStringLiteral("N%1").arg(next));
                QCOMPARE(sheet.cells.value(QStringLiteral("B%1").arg(row)).value, QString::number(next));
            }
            QVERIFY(!sheet.cells.contains(QStringLiteral("A4")));
        }
        QCOMPARE(next, rows + 1);
    }

    // The progress hears of the rows before the first and after every thousand; stopping it
    // leaves the old file, and a row that cannot be read fails the export the same way.
    void progressStopsAndFailuresLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<qint64>("stopAt");
        for (const char *name : {"记录.xlsx", "记录.csv"}) {
            QTest::addRow("%s stopped", name) << QString::fromUtf8(name) << 0 << qint64(2000);
            QTest::addRow("%s unreadable", name) << QString::fromUtf8(name) << 1500 << qint64(-1);
            QTest::addRow("%s written", name) << QString::fromUtf8(name) << 0 << qint64(-1);
        }
    }
    void progressStopsAndFailuresLeaveTheOldFile()
    {
        QFETCH(QString, name);
        QFETCH(int, failAt);
        QFETCH(qint64, stopAt);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(platform::writeFileAtomic(path, "old"));
        QList<qint64> told;
        ExportOptions options;
        options.progress = [&](qint64 rows) {
            told.append(rows);
            return rows != stopAt;
        };
        const bool xlsx = name.endsWith(QStringLiteral(".xlsx"));
        const ExportOutcome outcome =
            xlsx ? exportXlsx(numbered(2500, failAt), path, options) : exportCsv(numbered(2500, failAt), path, options);
        QCOMPARE(filesIn(dir), QStringList{name}); // no scratch or temporary file left
        if (stopAt < 0 && failAt == 0) {
            QVERIFY2(outcome.ok, qPrintable(outcome.error));
            QCOMPARE(told, (QList<qint64>{0, 1000, 2000}));
            QCOMPARE(outcome.rows, qint64(2500));
            QVERIFY(testenv::fileBytes(path) != "old");
            if (!xlsx) // the last row, then the end
                QVERIFY(testenv::fileBytes(path).endsWith("\r\nN2500,2500\r\n"));
            return;
        }
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.cancelled, stopAt >= 0);
        QCOMPARE(outcome.error, failAt ? QStringLiteral("disk I/O error") : QString());
        QCOMPARE(told.last(), failAt ? qint64(1000) : stopAt);
        QCOMPARE(testenv::fileBytes(path), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestTableExport)
#include "test_tableexport.moc"
