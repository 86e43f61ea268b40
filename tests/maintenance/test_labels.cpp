// Bin labels: the sheets are made through the window on the settings page, and every label's
// barcodes are read back from the PDF by a barcode reader.

#include "binview/maintenance/labels.h"
#include "binview/map/bins.h"
#include "binview/shell/mainwindow.h"

#include "support/barcodereader.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace binview;

namespace {

struct LabelFixture : testenv::BinviewFixture {
    LabelFixture()
    {
        platform::Seams seams = fakes.seams();
        seams.dialogs = &dialogs;
        dialogs.pdfPath = run.path(QStringLiteral("printed.pdf"));
        app = std::make_unique<Application>(seams, run.dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
    }
    // Presses "打印库位标签" on the settings page; drive works the window while it is open.
    void openLabels(std::function<void(BinLabelsWindow *)> drive)
    {
        dialogs.modalDrivers.push_back([drive](QDialog *d) { drive(qobject_cast<BinLabelsWindow *>(d)); });
        QWidget *page = app->mainWindow()->tabs()->widget(9);
        auto *button = page->findChild<QPushButton *>(QStringLiteral("按钮打印库位标签"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("打印库位标签"));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    testenv::PdfPrintDialogs dialogs;
};

void click(QWidget *window, const char *name)
{
    QTest::mouseClick(testenv::child<QPushButton>(window, name), Qt::LeftButton);
}

QStringList expectedSymbols(const QStringList &codes)
{
    QStringList symbols;
    for (const QString &code : codes)
        symbols << QStringLiteral("CODE-128:") + code << QStringLiteral("QR-Code:") + code;
    symbols.sort();
    return symbols;
}

} // namespace

class TestLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // All 63 bins on 3×8 sheets saved as PDF: three pages, and the reader finds each bin's
    // Code 128 and QR code.
    void everyBinReadsBack()
    {
        if (const QString missing = testenv::barcodeToolsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        LabelFixture f;
        const QString pdf = f.run.path(QStringLiteral("标签"));
        f.dialogs.fileNames.push_back(pdf); // typed without a suffix
        f.openLabels([](BinLabelsWindow *w) {
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("打印库位标签"));
            QCOMPARE(w->layout().name(), QStringLiteral("3×8"));
            click(w, "按钮保存标签PDF");
        });
        QVERIFY(QFileInfo::exists(pdf + QStringLiteral(".pdf")));
        int pages = 0;
        const QStringList symbols = testenv::readBarcodes(pdf + QStringLiteral(".pdf"), &pages);
        qInfo().noquote() << "zbarimg read" << symbols.size() << "symbols on" << pages << "pages:" << symbols.mid(0, 4)
                          << "..." << symbols.mid(symbols.size() - 2);
        QStringList all;
        for (const Bin &bin : bins())
            all << bin.code;
        QCOMPARE(pages, 3);
        QCOMPARE(symbols, expectedSymbols(all));
        QVERIFY(f.app->mainWindow()->statusLine()->text().contains(QStringLiteral("标签.pdf")));
    }

    // The bins picked, printed through the print dialog on a 2×5 sheet: only those, on one page.
    // With none picked the window says so and nothing is printed.
    void pickedBinsPrinted()
    {
        if (const QString missing = testenv::barcodeToolsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        LabelFixture f;
        f.dialogs.printAnswers = {true};
        f.openLabels([&f](BinLabelsWindow *w) {
            testenv::child<QComboBox>(w, "下拉框版式")->setCurrentIndex(2);
            auto *list = testenv::child<QListWidget>(w, "列表库位");
            testenv::child<QRadioButton>(w, "单选框选定库位")->setChecked(true);
            click(w, "按钮打印标签");
            QCOMPARE(f.dialogs.messages.size(), 1);
            QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("请先在列表中选定要打印标签的库位！"));
            QCOMPARE(f.dialogs.printDialogs, 0);
            for (const char *code : {"A16", "C3", "E12"})
                list->findItems(QString::fromUtf8(code), Qt::MatchExactly).front()->setSelected(true);
            click(w, "按钮打印标签");
        });
        QCOMPARE(f.dialogs.printDialogs, 1);
        int pages = 0;
        const QStringList symbols = testenv::readBarcodes(f.dialogs.pdfPath, &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(symbols, expectedSymbols({QStringLiteral("A16"), QStringLiteral("C3"), QStringLiteral("E12")}));
    }
};

QTEST_MAIN(TestLabels)
#include "test_labels.moc"
