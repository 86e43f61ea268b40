// The short-term forecast: pieces to bins, the running-total points, the integer boxes and the
// page's buttons.

#include "binview/maintenance/forecast.h"
#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"

#include "support/testenv.h"

#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTest>

#include <cmath>

using namespace binview;

namespace {

// Looks up one of the page's integer boxes by its object name, converted from UTF-8 so the
// non-ASCII names match; returns null when no box has that name.
IntegerBox *box(MainWindow *w, const char *name)
{
    return w->findChild<IntegerBox *>(QString::fromUtf8(name));
}

// Object names of the six entry boxes: the first three take goods in for days T+1 to T+3, the last
// three goods out, and fill, the layout places and the final text checks all index them in this
// order.
const std::array<const char *, 6> kBoxes = {"编辑框加一", "编辑框加二", "编辑框加三",
                                            "编辑框减一", "编辑框减二", "编辑框减三"};

// Sets each box's text directly with setText, so the key filtering checked in integerBoxText is
// bypassed and texts such as " " or "-" reach the boxes unchanged.
void fill(MainWindow *w, const std::array<QString, 6> &texts)
{
    for (size_t i = 0; i < 6; ++i)
        box(w, kBoxes[i])->setText(texts[i]);
}

// Adds plain records to bins B1, B2, … and doubleBins records to bins A1, A2, …, all with quantity
// 10 on one fixed day; with 7 and 3 the map reports three double-bin rows and today's level comes
// to 13 = 7 + 2 × 3 units.
void addRecords(Application &app, int plain, int doubleBins)
{
    const double today = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));
    for (int i = 0; i < plain; ++i)
        testenv::addOrder(app.store(), QStringLiteral("P%1").arg(i), QStringLiteral("B%1").arg(i + 1),
                          QStringLiteral("M"), 10, today, 0);
    for (int i = 0; i < doubleBins; ++i)
        testenv::addOrder(app.store(), QStringLiteral("D%1").arg(i), QStringLiteral("A%1").arg(i + 1),
                          QStringLiteral("M"), 10, today, 0);
}

// The usage rate of a number of units, unrounded.
double percent(int units)
{
    // Same scaling the forecast applies to each point: 13 units give 13 / 87 × 100 ≈ 14.94.
    return units / 87.0 * 100;
}

// The curve's labels: the same points, one decimal each.
QList<QPointF> labelPoints(Application &app)
{
    // The labels are a series apart from the curve, so their rounding can be checked separately
    // from the exact curve values.
    return app.maintenancePanel()->curveLabels->points();
}

} // namespace

class TestForecast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix rounding toward minus infinity at 555 pieces per bin: 1664 / 555 ≈ 2.998 gives
    // 2, while -556 gives -2, not -1. The smallest int is not a multiple of 555, so its expected
    // result is the truncated quotient minus one.
    void piecesToBins_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("bins");
        QTest::newRow("below one bin") << 554 << 0;
        QTest::newRow("one bin") << 555 << 1;
        QTest::newRow("two bins") << 1110 << 2;
        QTest::newRow("just below three") << 1664 << 2;
        QTest::newRow("one piece out") << -1 << -1;
        QTest::newRow("exactly minus one bin") << -555 << -1;
        QTest::newRow("just beyond minus one bin") << -556 << -2;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("largest") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() / 555;
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << std::numeric_limits<int>::min() / 555 - 1;
    }
    void piecesToBins()
    {
        QFETCH(int, pieces);
        QFETCH(int, bins);
        QCOMPARE(binview::piecesToBins(pieces), bins);
    }

    void runningTotals()
    {
        // The totals start at 13 and add in minus out per day: 13, 13 + 2 = 15, 15 − 1 = 14, 14 +
        // 0 − 0 = 14, each then scaled by 100 / 87.
        const auto p = forecastPoints(13, {2, 0, 0}, {0, 1, 0});
        const auto exact = [](int units) { return units / 87.0 * 100; };
        QCOMPARE(p[0], exact(13));
        QCOMPARE(p[1], exact(15));
        QCOMPARE(p[2], exact(14));
        QCOMPARE(p[3], exact(14));
        // Sums beyond the 32-bit range do not wrap.
        const int big = std::numeric_limits<int>::max();
        // Adding the largest int to itself would overflow int arithmetic; strictly increasing
        // points show the totals keep growing past that range instead of wrapping negative.
        const auto q = forecastPoints(big, {big, big, 0}, {0, 0, 0});
        QVERIFY(q[2] > q[1] && q[1] > q[0]);
    }

    // Each row gives the keys typed, the text kept while editing and the text after focus leaves:
    // non-digits are dropped while typing, but leading zeros, a lone sign, text after an inner
    // minus and out-of-range values are only cleaned up on focus loss, the last clamped to the
    // largest int.
    void integerBoxText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("afterFocusLoss");
        QTest::newRow("plain") << "554"
                               << "554"
                               << "554";
        QTest::newRow("leading zeros") << "007"
                                       << "007"
                                       << "7";
        QTest::newRow("zero stays") << "0"
                                    << "0"
                                    << "0";
        QTest::newRow("minus zero is zero") << "-0"
                                            << "-0"
                                            << "0";
        QTest::newRow("letters are refused") << "1a2b"
                                             << "12"
                                             << "12";
        QTest::newRow("negative") << "-1"
                                  << "-1"
                                  << "-1";
        QTest::newRow("minus inside stops the digits") << "12-3"
                                                       << "12-3"
                                                       << "12";
        QTest::newRow("only a sign") << "-"
                                     << "-"
                                     << "";
        QTest::newRow("beyond 32 bits") << "99999999999"
                                        << "99999999999"
                                        << "2147483647";
    }
    void integerBoxText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, afterFocusLoss);
        // A second line edit in the same window gives the focus somewhere to go, which triggers
        // the box's focus-loss clean-up.
        QWidget window;
        auto *a = new IntegerBox(&window);
        auto *b = new QLineEdit(&window);
        b->move(0, 40);
        window.show();
        // Focus changes and key clicks only take effect once the window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        a->setFocus();
        QTest::keyClicks(a, typed);
        QCOMPARE(a->text(), kept);
        b->setFocus();
        // Focus moves through the event loop, so this waits until the other edit really holds
        // focus before the cleaned-up text is read.
        QTRY_VERIFY(b->hasFocus());
        QCOMPARE(a->text(), afterFocusLoss);
        QCOMPARE(a->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    void pageLayout()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // The forecast page is tab index 8 of the main window.
        QWidget *page = w->tabs()->widget(8);
        auto *chart = page->findChild<QChartView *>(QStringLiteral("曲线图"));
        QVERIFY(chart);
        QCOMPARE(chart->geometry(), QRect(10, 155, 512, 344));
        // The today label stays the window's own object, inside its group on this page.
        auto *label = w->findChild<QLabel *>(QStringLiteral("透明标签今日信息"));
        QVERIFY(label && page->isAncestorOf(label));
        QCOMPARE(label->parentWidget()->geometry(), QRect(8, 22, 750, 103));
        // Top-left corners of the six boxes in kBoxes order; each box is 64 × 24.
        const QList<QPoint> places = {{132, 28}, {132, 60}, {132, 92}, {132, 136}, {132, 168}, {132, 200}};
        for (size_t i = 0; i < 6; ++i) {
            IntegerBox *b = box(w, kBoxes[i]);
            QVERIFY2(b && page->isAncestorOf(b), kBoxes[i]);
            QCOMPARE(b->geometry(), QRect(places[static_cast<int>(i)], QSize(64, 24)));
        }
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("按钮确定曲线"))->text(), QStringLiteral("输入预警信息"));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("按钮清空"))->text(), QStringLiteral("清空图表"));
        QVERIFY(forecastCurve(app).isEmpty()); // nothing drawn before the first entry
    }

    void enterDrawsRunningTotals_data()
    {
        QTest::addColumn<QStringList>("texts"); // in 1-3, out 1-3
        QTest::addColumn<QList<int>>("units");  // units above today's U at T+1..T+3
        QTest::newRow("554 everywhere is flat")
            << QStringList{"554", "554", "554", "554", "554", "554"} << QList<int>{0, 0, 0};
        // 1110 pieces in on day 1 make 2 bins and 555 out on day 2 make 1, so above today's 13 the
        // totals run +2, +1, +1; every other value stays under one bin.
        QTest::newRow("1110 in, 555 out on day 2")
            << QStringList{"1110", "1", "1", "1", "555", "1"} << QList<int>{2, 1, 1};
        // -1 piece out becomes -1 bin, and subtracting it raises every day by one unit.
        QTest::newRow("one piece out rounds down") << QStringList{"1", "1", "1", "-1", "1", "1"} << QList<int>{1, 1, 1};
        // A box holding only a space passes the completeness check and adds no bins, so day 1
        // stays at +0.
        QTest::newRow("blanks count as content") << QStringList{" ", "555", "1", "1", "1", "1"} << QList<int>{0, 1, 1};
    }
    void enterDrawsRunningTotals()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, units);
        testenv::BinviewFixture f;
        Application &app = f.start();
        addRecords(app, 7, 3); // 10 records, 3 in double bins
        // The refresh makes the double-row count, and with it today's level, include the records
        // just added.
        app.mapRefresh();
        QCOMPARE(app.shownStats().doubleRowCount, 3);
        MainWindow *w = app.mainWindow();
        fill(w, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
        // Goes through the button's click rather than calling enterForecast directly.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("按钮确定曲线")), Qt::LeftButton);

        // No warning dialog means all six boxes were accepted as complete.
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
        const QList<QPointF> curve = forecastCurve(app);
        QCOMPARE(curve.size(), 4);
        // The points are exact (13 / 87 × 100 = 14.942…); only their labels are rounded.
        QCOMPARE(curve[0].y(), 13 / 87.0 * 100);
        const QList<QPointF> labels = labelPoints(app);
        QCOMPARE(labels.size(), 4);
        QCOMPARE(labels[0].y(), 14.9);
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(curve[i].x(), double(i));
            QCOMPARE(curve[i].y(), percent(13 + units[i - 1]));
            // Each label keeps the point's x and rounds its y to one decimal, e.g. 15 units give
            // 17.24… and the label 17.2.
            QCOMPARE(labels[i], QPointF(i, std::round(percent(13 + units[i - 1]) * 10) / 10));
        }
        // The values entered stay in view.
        for (size_t i = 0; i < 6; ++i)
            QCOMPARE(box(w, kBoxes[i])->text(), texts[static_cast<int>(i)]);
    }

    // 0 is a value: a day without goods in or out. Each box is labelled with its day and
    // direction.
    void zeroIsAValueAndBoxesAreLabelled()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addRecords(app, 7, 3);
        app.mapRefresh();
        MainWindow *w = app.mainWindow();
        fill(w, {"0", "0", "0", "0", "0", "0"});
        // normalise applies the focus-loss clean-up directly; "0" stays "0", so zero is not
        // emptied into a missing value.
        for (const char *name : kBoxes)
            box(w, name)->normalise();
        // Calls the entry directly instead of clicking the button.
        enterForecast(app);
        QVERIFY(f.fakes.dialogs.messages.isEmpty());
        const double flat = percent(13);
        // With every box at 0 no bins move, so all four points stay at 13 units.
        QCOMPARE(forecastCurve(app), (QList<QPointF>{{0, flat}, {1, flat}, {2, flat}, {3, flat}}));
        QCOMPARE(labelPoints(app), (QList<QPointF>{{0, 14.9}, {1, 14.9}, {2, 14.9}, {3, 14.9}}));
        for (const char *label : {"标签T+1入", "标签T+2入", "标签T+3入", "标签T+1出", "标签T+2出", "标签T+3出"}) {
            auto *l = w->findChild<QLabel *>(QString::fromUtf8(label));
            QVERIFY2(l, label);
            // The expected label text is characters 2 to 4 of the label's object name.
            QCOMPARE(l->text(), QString::fromUtf8(label).mid(2, 3));
            QVERIFY(l->toolTip().contains(QString::fromUtf8(label).endsWith(QStringLiteral("入"))
                                              ? QStringLiteral("入库")
                                              : QStringLiteral("出库")));
            // Beside its box, wide enough for its text, and not covered by a caption.
            QVERIFY(l->geometry().right() < 132);
            QVERIFY(l->fontMetrics().horizontalAdvance(l->text()) <= l->width());
            for (const QLabel *caption : l->parentWidget()->findChildren<QLabel *>()) {
                if (caption != l && caption->text().startsWith(QStringLiteral("未来三天")))
                    QVERIFY(!caption->geometry().intersects(l->geometry()));
            }
        }
    }

    void incompleteInputChangesNothing()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        MainWindow *w = app.mainWindow();
        // Clearing first leaves four zero points, a known state that an accepted entry would
        // overwrite.
        clearForecastChart(app);
        // Seeded values that an accepted entry would replace, so finding them unchanged proves the
        // entry was refused.
        app.maintenancePanel()->forecastIn = {4, 5, 6};
        // A box without digits counts as missing.
        fill(w, {"555", "555", "555", "555", "555", "-"});
        // "-" has no digits and cleans up to empty, which counts as missing even though the other
        // five boxes are filled.
        box(w, "编辑框减三")->normalise();
        QCOMPARE(box(w, "编辑框减三")->text(), QString());
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("按钮确定曲线")), Qt::LeftButton);

        QCOMPARE(f.fakes.dialogs.messages.size(), 1);
        const auto &m = f.fakes.dialogs.messages.first();
        QCOMPARE(m.text, QStringLiteral("请将信息输入完整!"));
        QCOMPARE(m.title, QStringLiteral("警告!"));
        QCOMPARE(m.icon, platform::Icon::None);
        QCOMPARE(m.buttons, platform::Buttons::Ok);
        // The refused entry leaves both the stored in-bins and the cleared curve as they were.
        QCOMPARE(app.maintenancePanel()->forecastIn, (std::array<int, 3>{4, 5, 6}));
        QCOMPARE(box(w, "编辑框加一")->text(), QStringLiteral("555")); // the boxes keep their texts
        QCOMPARE(forecastCurve(app), (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    }

    void clearKeepsTheForecast()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        addRecords(app, 5, 0);
        MainWindow *w = app.mainWindow();
        fill(w, {"1110", "1", "1", "1", "1", "1"});
        enterForecast(app);
        // 1110 pieces make 2 bins for day 1, while a single piece rounds down to 0.
        QCOMPARE(app.maintenancePanel()->forecastIn, (std::array<int, 3>{2, 0, 0}));
        // Clearing zeros the four curve points but leaves the stored in-bin values in place.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("按钮清空")), Qt::LeftButton);
        QCOMPARE(forecastCurve(app), (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
        QCOMPARE(app.maintenancePanel()->forecastIn, (std::array<int, 3>{2, 0, 0}));
    }
};

// Generates main(), which creates the application object the widget tests need and runs each
// private slot as a test.
QTEST_MAIN(TestForecast)
#include "test_forecast.moc"
