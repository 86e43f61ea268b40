// The zone texts of a long store: opening it sums the zones' sizes and reads no order; the boxes
// read the rows of the part they show, and a change reads its own rows only.

#include "binview/map/mapmodel.h"
#include "binview/map/orderstore.h"
#include "binview/map/overview.h"
#include "binview/shell/zonetextbox.h"
#include "platform/dates.h"

#include "support/mapstore.h"
#include "support/testenv.h"

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace binview;

namespace {

const double kDay = platform::dateFromDateTime(QDateTime(QDate(2008, 6, 26), QTime(0, 0)));

using Store = testenv::MapStore;

// A box showing a zone's text as the main window's does.
std::unique_ptr<ZoneTextBox> showZone(ZoneTexts &texts, int zone)
{
    auto box = std::make_unique<ZoneTextBox>();
    box->resize(736, 117);
    box->setZoneSource(texts.length(zone), [&texts, zone](qsizetype from, qsizetype count) {
        return texts.part(zone, from, count).value_or(QString());
    });
    box->show();
    return box;
}

} // namespace

class TestZoneTextParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingReadsThePartShown()
    {
        Store s;
        constexpr int kOrders = 5000;
        QVERIFY(s.store.beginTransaction());
        for (int i = 0; i < kOrders; ++i) {
            // Zones A to E, a few rows of no zone, and bins written in small letters.
            const QString bin = i % 11 == 0 ? QStringLiteral("X%1").arg(i % 3)
                                            : QStringLiteral("%1%2").arg(QChar(u"ABCDEb"[i % 6])).arg(i % 7 + 1);
            testenv::addOrder(s.store, QStringLiteral("SO-%1").arg(i), bin, {}, 1, kDay, kDay);
        }
        QVERIFY(s.store.commitTransaction());
        MapModel model(s.store);
        model.refresh();
        ZoneTexts &texts = model.zoneTexts();
        QCOMPARE(texts.rowsRead(), 0);
        std::array<QString, 5> whole = zoneOrderTexts(s.view);
        for (int z = 0; z < 5; ++z)
            QCOMPARE(texts.length(z), whole[size_t(z)].size());

        std::array<std::unique_ptr<ZoneTextBox>, 5> boxes;
        for (int z = 0; z < 5; ++z)
            boxes[size_t(z)] = showZone(texts, z);
        QVERIFY(QTest::qWaitForWindowExposed(boxes[4].get()));
        QCoreApplication::processEvents();
        qint64 held = 0; // the entries the boxes hold
        for (int z = 0; z < 5; ++z) {
            const QString shown = boxes[size_t(z)]->toPlainText();
            QCOMPARE(shown, whole[size_t(z)].left(shown.size()));
            held += shown.count(u'：');
        }
        QVERIFY2(held < kOrders / 4, qPrintable(QString::number(held)));
        // Each entry held is read once for where it ends and once for its text, and a read may
        // run a few rows past what was asked.
        QVERIFY2(texts.rowsRead() <= 2 * held + 5 * 80,
                 qPrintable(QStringLiteral("%1 rows read for %2 entries").arg(texts.rowsRead()).arg(held)));

        // Scrolling to the end reads the rest of that zone.
        ZoneTextBox &b = *boxes[1];
        for (int step = 0; step < 200 && b.heldLength() < whole[1].size(); ++step) {
            b.verticalScrollBar()->setValue(b.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(b.toPlainText(), whole[1]);

        // A change reads its own rows, whether the entries around it were read or not.
        const qint64 before = texts.rowsRead();
        const quint64 revision = texts.revision(2);
        testenv::addOrder(s.store, QStringLiteral("SO-新"), QStringLiteral("C3"), {}, 1, kDay, kDay);
        QVERIFY(s.store.setBin(s.store.rows().front().id, QStringLiteral("B2")));
        model.refresh();
        QVERIFY2(texts.rowsRead() - before <= 2, qPrintable(QString::number(texts.rowsRead() - before)));
        QVERIFY(texts.revision(2) != revision);
        whole = zoneOrderTexts(s.view);
        for (int z = 0; z < 5; ++z) {
            QCOMPARE(texts.length(z), whole[size_t(z)].size());
            QCOMPARE(texts.text(z), whole[size_t(z)]);
        }
    }

    // SQL counts a character beyond the first plane as one; the text takes two for it. The first
    // reading to the end corrects the length, and the zone's text is new.
    void aLengthSqlCountsShortIsCorrected()
    {
        Store s;
        testenv::addOrder(s.store, QStringLiteral("SO-1"), QStringLiteral("A1"), {}, 1, kDay, kDay);
        testenv::addOrder(s.store, QStringLiteral("SO-\U0001F4E6"), QStringLiteral("A2"), {}, 1, kDay, kDay);
        MapModel model(s.store);
        model.refresh();
        ZoneTexts &texts = model.zoneTexts();
        const QString whole = zoneOrderTexts(s.view)[0];
        const quint64 revision = texts.revision(0);
        if (texts.length(0) != whole.size()) {
            QVERIFY(!texts.part(0, 0, texts.length(0)));
            QVERIFY(texts.revision(0) != revision);
        }
        QCOMPARE(texts.length(0), whole.size());
        QCOMPARE(texts.text(0), whole);
        model.refresh();
        QCOMPARE(texts.text(0), whole);
    }
};

QTEST_MAIN(TestZoneTextParts)
#include "test_zonetextparts.moc"
