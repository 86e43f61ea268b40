// Text-to-number, number formats and date text, both ways.

#include "platform/codepagecheck.h"
#include "platform/dates.h"
#include "platform/testing/fakeseams.h"
#include "platform/text.h"

#include <QTest>

#include <limits>

// Data-driven Qt tests: each *_data slot adds named columns and rows, and the slot of the same
// name without the suffix runs once per row, reading that row's cells back with QFETCH.
class TestConversions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows show the parsing rules: leading blanks (ASCII or full-width) are skipped, one sign
    // is taken, digits are read up to the first non-digit, and no digit at all gives 0. A value
    // past the int range clamps to INT_MAX or INT_MIN instead of wrapping.
    void textToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "120" << 120;
        QTest::newRow("leading blanks and sign") << "  -45abc" << -45;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("full-width digits") << QStringLiteral("１２３") << 123;
        QTest::newRow("full-width minus and space") << QStringLiteral("　－８") << -8;
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign only") << "-" << 0;
        QTest::newRow("digits then text") << "12箱" << 12;
        QTest::newRow("saturates") << "99999999999999" << INT_MAX;
        QTest::newRow("saturates negative") << "-99999999999999" << INT_MIN;
    }
    void textToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(platform::textToInt(text), value);
    }

    void numberFormats()
    {
        // 12/87*100 is 13.7931034482758..., which comes out with thirteen significant digits; the
        // value 14 shows that a whole number gets no decimal point.
        QCOMPARE(platform::realToText(12.0 / 87 * 100), QStringLiteral("13.79310344828"));
        QCOMPARE(platform::realToText(14), QStringLiteral("14"));
        // truncPixel drops the fraction toward zero, so -12.9 gives -12 and not -13.
        QCOMPARE(platform::truncPixel(12.9), 12);
        QCOMPARE(platform::truncPixel(-12.9), -12);
        // Both the ideographic space and the ASCII space count as blanks at either end, while the
        // tab row shows that tabs are kept.
        QCOMPARE(platform::trimBlanks(QStringLiteral("　 a b 　")), QStringLiteral("a b"));
        QCOMPARE(platform::trimBlanks(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    }

    void codePageRoundTrip()
    {
        // Besides ASCII and BMP Han characters, the text holds one character outside the Basic
        // Multilingual Plane, which QString stores as a surrogate pair, so the round trip covers
        // that case too.
        const QString text = QStringLiteral("[A1]\r\n颜色=绿色 𠀀");
        const QByteArray bytes = platform::toCodePage(text);
        // ASCII stays one byte each: "[A1]" plus CR LF fill offsets 0 to 5, so the first Han
        // character starts at offset 6 and takes two bytes.
        QCOMPARE(bytes.left(4), QByteArray("[A1]"));
        QCOMPARE(bytes.mid(6, 4), QByteArray("\xD1\xD5\xC9\xAB")); // 颜色 in GBK
        QCOMPARE(platform::fromCodePage(bytes), text);
    }

    void dateText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        // Zero parts at the end are left out: midnight gives the date alone and a whole hour stops
        // at 时, but a nonzero second keeps the zero hour and minute before it.
        QTest::newRow("midnight") << QDateTime(QDate(2008, 6, 26), QTime(0, 0)) << QStringLiteral("2008年6月26日");
        QTest::newRow("whole hour") << QDateTime(QDate(2008, 6, 26), QTime(9, 0)) << QStringLiteral("2008年6月26日9时");
        QTest::newRow("minutes") << QDateTime(QDate(2008, 6, 26), QTime(9, 5)) << QStringLiteral("2008年6月26日9时5分");
        QTest::newRow("seconds") << QDateTime(QDate(2008, 12, 1), QTime(0, 0, 7))
                                 << QStringLiteral("2008年12月1日0时0分7秒");
        QTest::newRow("empty date") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << QStringLiteral("1899年12月30日");
        QTest::newRow("before the epoch")
            << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << QStringLiteral("1899年12月29日6时");
    }
    void dateText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        // Each row checks four ways: text from the value, the value back from the text, the
        // QDateTime back from the value, and dateRoundTrip against the detour through text.
        const double value = platform::dateFromDateTime(moment);
        QCOMPARE(platform::dateToText(value), text);
        QCOMPARE(platform::textToDate(text), value);
        QCOMPARE(platform::dateTimeFromDate(value), moment);
        QCOMPARE(platform::dateRoundTrip(value), platform::textToDate(platform::dateToText(value)));
    }

    void datesOutOfRange_data()
    {
        // A date cell of a foreign or damaged store may hold any REAL.
        QTest::addColumn<double>("value");
        // Values beyond the years that can be shown format as empty text; the last two rows are
        // the edges that still format.
        QTest::addColumn<QString>("text");
        QTest::newRow("huge") << 7.9e165 << "";
        QTest::newRow("huge negative") << -1e300 << "";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "";
        QTest::newRow("year 10000") << 2958466.0 << "";
        QTest::newRow("year 99") << -657435.0 << "";
        QTest::newRow("last day") << 2958465.5 << QStringLiteral("9999年12月31日12时");
        QTest::newRow("first day") << platform::kMinDate << QStringLiteral("100年1月1日");
    }
    void datesOutOfRange()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(platform::dateToText(value), text);
        // Empty text parses to kMinDate (see unparsableDates), so dateRoundTrip of an out-of-range
        // value must land on kMinDate as well.
        QCOMPARE(platform::dateRoundTrip(value), platform::textToDate(text));
    }

    void codePageIsRequired()
    {
        // FakeDialogs records each message it is given, so the test can count and inspect them.
        platform::testing::FakeDialogs dialogs;
        QVERIFY(platform::codePageAvailable());
        QVERIFY(platform::requireCodePage(dialogs));
        QVERIFY(dialogs.messages.isEmpty());
        // A codec this Qt lacks stands in for a Qt without GB18030.
        QVERIFY(!platform::codePageAvailable("NoSuchCodec-42"));
        // A missing codec makes requireCodePage return false and show exactly one critical
        // message, whose text names the codec.
        QVERIFY(!platform::requireCodePage(dialogs, "NoSuchCodec-42"));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("NoSuchCodec-42")));
        QCOMPARE(dialogs.messages.first().icon, platform::Icon::Critical);
    }

    void dateValues()
    {
        // Values count days from this moment, with the time of day as the fraction: two days plus
        // noon is 2.5. Before day zero the fraction also runs away from zero, so six o'clock on
        // the day before gives -1.25, not -0.75.
        QCOMPARE(platform::dateFromDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
        QCOMPARE(platform::dateFromDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
        QCOMPARE(platform::dateFromDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0))), platform::kMinDate);
        QCOMPARE(platform::dateFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    }

    // Every row must parse to kMinDate: impossible days or hours are rejected rather than rolled
    // over, and unlike textToInt the 年月日 form takes no full-width digits.
    void unparsableDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "待定";
        QTest::newRow("no such day") << QStringLiteral("2008年2月30日");
        QTest::newRow("bad hour") << QStringLiteral("2008年2月3日25时");
        QTest::newRow("full-width digits") << QStringLiteral("２００８年2月3日");
    }
    void unparsableDates()
    {
        QFETCH(QString, text);
        QCOMPARE(platform::textToDate(text), platform::kMinDate);
    }

    void otherDateForms()
    {
        // textToDate also accepts dash and slash forms, zero-padded parts, blanks around the text
        // and an H:MM time.
        QCOMPARE(platform::textToDate(QStringLiteral("2008-6-26")),
                 platform::textToDate(QStringLiteral("2008年6月26日")));
        QCOMPARE(platform::textToDate(QStringLiteral(" 2008/06/26 9:05 ")),
                 platform::textToDate(QStringLiteral("2008年6月26日9时5分")));
    }

    void roundTripMatchesText()
    {
        // The fast read-back used by the query view must equal the detour through text.
        for (double v :
             {0.0, 1e-9, 0.4999999, 39625.0, 39625.99999999, -1.5, -657434.0, -700000.0, 3000000.0, 2958465.5})
            QCOMPARE(platform::dateRoundTrip(v), platform::textToDate(platform::dateToText(v)));
    }

    // What a clerk types into a date box: the digit forms and the 年月日 form, nothing else.
    void typedDate_data()
    {
        // typedDate takes full-width characters and blanks around the text, but only one kind of
        // separator throughout, a four-digit year, or exactly eight bare digits; anything else
        // gives an invalid QDate.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        QTest::newRow("dashes") << QStringLiteral("2026-12-14") << QDate(2026, 12, 14);
        QTest::newRow("slashes, short parts") << QStringLiteral("2026/1/5") << QDate(2026, 1, 5);
        QTest::newRow("dots") << QStringLiteral("2026.12.14") << QDate(2026, 12, 14);
        QTest::newRow("eight digits") << QStringLiteral("20261214") << QDate(2026, 12, 14);
        QTest::newRow("year month day") << QStringLiteral("2026年12月14日") << QDate(2026, 12, 14);
        QTest::newRow("full width, blanks around") << QStringLiteral(" ２０２６－１２－１４　") << QDate(2026, 12, 14);
        QTest::newRow("mixed separators") << QStringLiteral("2026-12/14") << QDate();
        QTest::newRow("no such day") << QStringLiteral("20260230") << QDate();
        QTest::newRow("two-digit year") << QStringLiteral("26-12-14") << QDate();
        QTest::newRow("seven digits") << QStringLiteral("2026121") << QDate();
        QTest::newRow("words") << QStringLiteral("明天") << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QCOMPARE(platform::typedDate(typed), date);
    }
};

// QTEST_GUILESS_MAIN builds a main around a QCoreApplication, enough for tests that show no
// widgets.
QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"
