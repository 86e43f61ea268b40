// Printing the map: the sheet's layout, the picture files, and a whole print into a PDF through
// the print dialog seam.

#include "binview/maintenance/legend.h"
#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/printing.h"
#include "binview/shell/bintile.h"
#include "binview/shell/mainwindow.h"
#include "platform/files.h"

#include "support/testenv.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace binview;

namespace {

// The print dialog "chooses" a PDF file as the printer.
class PdfDialogs : public platform::testing::FakeDialogs {
public:
    // Lets FakeDialogs decide acceptance and count the dialog. On acceptance it turns the printer
    // into a PDF writer at pdfPath and records the printable rectangle, which printsOneSheet uses
    // as its coordinate origin.
    bool printDialog(QPrinter *printer, QWidget *parent) override
    {
        const bool accepted = FakeDialogs::printDialog(printer, parent);
        if (accepted) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
            // paintRectPoints is measured from the page corner in points (1/72 inch).
            printable = printer->pageLayout().paintRectPoints();
        }
        return accepted;
    }
    QString pdfPath;
    QRect printable; // in points
};

// startPrinting builds the Application with PdfDialogs in place of the fixture's dialogs, so every
// print dialog writes a PDF. layOutPictures writes colourLegend() as the legend file pic/exl.jpg.
struct PrintFixture : testenv::BinviewFixture {
    Application &startPrinting()
    {
        platform::Seams seams = fakes.seams();
        seams.dialogs = &dialogs;
        dialogs.pdfPath = run.path(QStringLiteral("sheet.pdf"));
        app = std::make_unique<Application>(seams, run.dir.path());
        app->layOutLiveFiles();
        app->openMainWindow();
        return *app;
    }
    void layOutPictures()
    {
        platform::makeFolder(run.path(QStringLiteral("pic")));
        QVERIFY(colourLegend().save(run.path(QStringLiteral("pic/exl.jpg")), "JPG"));
    }
    PdfDialogs dialogs;
};

// A 40×30 single-colour picture. Its size is checked in loadsBitmapDataUnderAnyName, and its
// colour is what the sheet tests look for.
QImage solid(const QColor &colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One device pixel per hundredth of an inch: the boxes land exactly where the sheet says.
    void sheetLayout()
    {
        QImage page(850, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        // 3937 dots per metre divided by 39.37 inches per metre gives 100 dots per inch, so one
        // pixel is one hundredth of an inch.
        page.setDotsPerMeterX(3937); // 100 dpi
        page.setDotsPerMeterY(3937);
        QPainter painter(&page);
        drawMapSheet(painter, 100, solid(Qt::red), solid(Qt::blue));
        painter.end();

        auto at = [&](int x, int y) { return QColor(page.pixel(x, y)); };
        // The probes bound the boxes. The map fills roughly x 10 to 810 and y 50 to 550, and the
        // legend fills y 550 to 1150. Points at x 8 and 812, and at y 48 and 1152, stay white.
        QCOMPARE(at(11, 51), QColor(Qt::red));
        QCOMPARE(at(808, 300), QColor(Qt::red));
        QCOMPARE(at(400, 548), QColor(Qt::red));
        QCOMPARE(at(11, 552), QColor(Qt::blue)); // the legend is drawn over the map's last rows
        QCOMPARE(at(808, 1148), QColor(Qt::blue));
        QCOMPARE(at(8, 300), QColor(Qt::white));
        QCOMPARE(at(812, 300), QColor(Qt::white));
        QCOMPARE(at(400, 1152), QColor(Qt::white));
        QCOMPARE(at(400, 48), QColor(Qt::white));

        // The title's ink starts at (300, 10) and stays above the map.
        QRect ink;
        // Collects every dark pixel (grey below 128) in the top 50 rows into one bounding
        // rectangle, which is taken as the title's ink.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 850; ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        // At 100 dpi, left 300 to 309 and top 10 to 19 match the title's position in hundredths,
        // with room for the glyphs' side bearings.
        QVERIFY2(ink.left() >= 300 && ink.left() < 310, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= 10 && ink.top() < 20, qPrintable(QString::number(ink.top())));
    }

    void missingPictureIsLeftOut()
    {
        QImage page(850, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        // A null map image. The map's area stays white while the legend is still drawn.
        drawMapSheet(painter, 100, QImage(), solid(Qt::blue));
        painter.end();
        QCOMPARE(QColor(page.pixel(400, 300)), QColor(Qt::white));
        QCOMPARE(QColor(page.pixel(400, 800)), QColor(Qt::blue));
    }

    void loadsBitmapDataUnderAnyName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pic.jpeg"));
        // bitmapFileData produces BMP data (starting "BM") even though the file is named .jpeg.
        // loadPicture reads it by content, and a missing file gives a null image.
        QVERIFY(platform::writeFileAtomic(path, bitmapFileData(solid(Qt::green))));
        QVERIFY(testenv::fileBytes(path).startsWith("BM"));
        QCOMPARE(loadPicture(path).size(), QSize(40, 30));
        QVERIFY(loadPicture(dir.filePath(QStringLiteral("missing.jpg"))).isNull());
    }

    void legendShowsTheFourColours()
    {
        const QImage legend = colourLegend(QSize(1200, 900));
        QCOMPARE(legend.size(), QSize(1200, 900));
        QSet<QRgb> seen;
        // Only every third pixel of the left quarter is sampled. Masking with 0xFFFFFF drops alpha
        // so the colours compare as plain RGB.
        for (int y = 0; y < legend.height(); y += 3)
            for (int x = 0; x < legend.width() / 4; x += 3)
                seen.insert(legend.pixel(x, y) & 0xFFFFFF);
        for (QRgb c : {0xFF0000u, 0x0000FFu, 0x000000u, 0x00FF00u})
            QVERIFY2(seen.contains(c), qPrintable(QString::number(c, 16)));
    }

    void printsOneSheet()
    {
        PrintFixture f;
        platform::makeFolder(f.run.path(QStringLiteral("pic")));
        // A solid blue legend file, so the legend can be recognised by colour in the rendered PDF.
        // Its bytes are read back after printing to show the print leaves it untouched.
        QVERIFY(solid(Qt::blue).save(f.run.path(QStringLiteral("pic/exl.jpg")), "JPG"));
        Application &app = f.startPrinting();
        const QByteArray legend = testenv::fileBytes(f.run.path(QStringLiteral("pic/exl.jpg")));
        // Switches to another page first. The check after printing that tab 0 is current then
        // shows the print command brought the map page up itself.
        app.mainWindow()->showPage(Page::List);
        f.dialogs.printAnswers.push_back(true);
        QPushButton *button = app.mainWindow()->findChild<QPushButton *>(QStringLiteral("按钮打印库位图"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("打印库位图"));
        QVERIFY(app.mainWindow()->tabs()->widget(0)->isAncestorOf(button));
        QElapsedTimer clock;
        clock.start();
        printMapCommand(app);
        QVERIFY(clock.elapsed() >= 950); // the page is given a second to paint

        QCOMPARE(app.mainWindow()->tabs()->currentIndex(), 0);
        QCOMPARE(f.dialogs.printDialogs, 1);
        QVERIFY(f.dialogs.messages.isEmpty());
        // The map picture is written as BMP data under pic/pic.jpeg and loads at 767×509.
        const QString map = f.run.path(QStringLiteral("pic/pic.jpeg"));
        QVERIFY(testenv::fileBytes(map).startsWith("BM"));
        QCOMPARE(loadPicture(map).size(), QSize(767, 509));
        QCOMPARE(testenv::fileBytes(f.run.path(QStringLiteral("pic/exl.jpg"))), legend);

        const QString pdf = f.dialogs.pdfPath;
        const QString info = testenv::toolOutput(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("(A4)")));
        // pdfimages -list prints two header lines and then one line per image, so 4 lines means
        // both pictures were embedded.
        QCOMPARE(testenv::toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                     .split(u'\n', Qt::SkipEmptyParts)
                     .size(),
                 2 + 2); // the listing's two header lines, then the two pictures

        // The title, in points from the top left of the printable area: (300, 10) hundredths.
        const QString words =
            testenv::toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpressionMatch title =
            QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>仓库库位图<")).match(words);
        QVERIFY2(title.hasMatch(), qPrintable(words));
        const QPointF origin = f.dialogs.printable.topLeft();
        // 300 hundredths of an inch times 0.72 gives 216 points, and 10 gives 7.2 points. Both are
        // measured from the printable area's corner, with 3- and 4-point tolerances.
        QVERIFY(qAbs(title.captured(1).toDouble() - origin.x() - 216) < 3);
        QVERIFY(qAbs(title.captured(2).toDouble() - origin.y() - 7.2) < 4);

        // The page rendered at 100 dpi: one pixel per hundredth of an inch.
        const QString raster = f.run.path(QStringLiteral("sheet"));
        testenv::toolOutput(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                             QStringLiteral("-singlefile"), pdf, raster});
        const QImage sheet(raster + QStringLiteral(".png"));
        QVERIFY(!sheet.isNull());
        // Points times 100/72 gives pixels at 100 dpi. For example, a 36-point origin becomes
        // pixel 50.
        const QPoint o = (origin * 100.0 / 72).toPoint();
        auto at = [&](int x, int y) {
            const QPoint p = o + QPoint(x, y);
            // A point off the raster gives an invalid QColor, which never equals white, so an
            // out-of-range probe fails the white checks.
            return sheet.valid(p) ? QColor(sheet.pixel(p)) : QColor();
        };
        const QColor mapCorner = at(14, 54);
        QVERIFY2(mapCorner != QColor(Qt::white), qPrintable(mapCorner.name())); // the page's grey
        QCOMPARE(at(5, 300), QColor(Qt::white));                                // left of the map
        QCOMPARE(at(400, 45), QColor(Qt::white));                               // between title and map
        const QColor legendInside = at(400, 850);
        QVERIFY2(legendInside.blue() > 200 && legendInside.red() < 60, qPrintable(legendInside.name()));
        QCOMPARE(at(400, 1155), QColor(Qt::white)); // below the legend
        QVERIFY(at(805, 300) != QColor(Qt::white)); // the map is stretched to the full 800
    }

    void cancelledDialogPrintsNothing()
    {
        PrintFixture f;
        f.layOutPictures();
        Application &app = f.startPrinting();
        // No print answer is queued here, and the checks show the dialog was declined: one dialog,
        // no PDF, no message.
        printMap(app, 0);
        QCOMPARE(f.dialogs.printDialogs, 1);
        QVERIFY(!QFileInfo::exists(f.dialogs.pdfPath));
        QVERIFY(f.dialogs.messages.isEmpty());
        // The picture has been written all the same.
        QVERIFY(testenv::fileBytes(f.run.path(QStringLiteral("pic/pic.jpeg"))).startsWith("BM"));
    }

    void missingPictureFolder()
    {
        PrintFixture f;
        Application &app = f.startPrinting();
        f.dialogs.printAnswers.push_back(true);
        printMap(app, 0);
        // Printing does not create the picture folder when it is absent, and reports nothing.
        QVERIFY(!QFileInfo::exists(f.run.path(QStringLiteral("pic"))));
        QVERIFY(f.dialogs.messages.isEmpty());
        const QString pdf = f.dialogs.pdfPath;
        QVERIFY(testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("仓库库位图")));
        // Only the two header lines of the listing: neither picture could be loaded.
        QCOMPARE(testenv::toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                     .split(u'\n', Qt::SkipEmptyParts)
                     .size(),
                 2);
    }

    // The picture holds the map, not the page's controls: no print button, no date box.
    void pictureLeavesOutThePageControls()
    {
        PrintFixture f;
        f.layOutPictures();
        Application &app = f.startPrinting();
        printMap(app, 0);
        const QImage picture = loadPicture(f.run.path(QStringLiteral("pic/pic.jpeg")));
        QWidget *page = app.mainWindow()->tabs()->widget(0);
        const QColor background = page->palette().color(QPalette::Window);
        auto *button = app.mainWindow()->findChild<QPushButton *>(QStringLiteral("按钮打印库位图"));
        for (QWidget *control :
             {static_cast<QWidget *>(button), static_cast<QWidget *>(app.mainWindow()->todayBox())}) {
            QVERIFY(control->isVisible()); // shown again on the screen
            // Shifted by (-2, -8) to go from page coordinates to picture coordinates. For example,
            // a control at (100, 50) on the page is at (98, 42) in the picture. The same offset is
            // used for the mini-map tile below.
            const QRect r = control->geometry().translated(-2, -8);
            for (const QPoint &p : {r.center(), r.topLeft() + QPoint(3, 3), r.bottomRight() - QPoint(3, 3)})
                QCOMPARE(picture.pixelColor(p), background);
        }
        // The mini-map is in it.
        BinTile *tile = app.mainWindow()->miniTile(QStringLiteral("C5"));
        const QPoint c = tile->mapTo(page, tile->rect().center()) - QPoint(2, 8);
        // The tile's packed colour is unpacked into its channels to compare with the picture's
        // pixel.
        QCOMPARE(picture.pixelColor(c), QColor(redOf(tile->colour()), greenOf(tile->colour()), blueOf(tile->colour())));
    }

    void eachPrintReplacesThePicture()
    {
        PrintFixture f;
        f.layOutPictures();
        Application &app = f.startPrinting();
        printMap(app, 0);
        const QImage before = loadPicture(f.run.path(QStringLiteral("pic/pic.jpeg")));
        // Hiding this widget changes what the page shows, so a second print must give a different
        // picture. This shows the file is rewritten on each print.
        app.mainWindow()->findChild<QWidget *>(QStringLiteral("画板B8Z"))->hide();
        printMap(app, 0);
        QVERIFY(loadPicture(f.run.path(QStringLiteral("pic/pic.jpeg"))) != before);
    }
};

// The .moc include is needed for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
