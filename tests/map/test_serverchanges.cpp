// The text of a server store's change notice: what the trigger writes and what a clerk's program
// reads back from it.

#include "binview/map/serverchanges.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace binview;

// Registers the type so that std::vector<qint64> can serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {
// 254 sets bits 1 to 7 and leaves bit 0 clear, and the decoder refuses 256 or any negative value.
constexpr int kEvery = 254; // every field's bit
// The moved row encodes this mask as 'f':4.
constexpr int kBin = 1 << BinCode;

// Notice texts are written here with ' for ".
QString json(const char *text)
{
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

StoreChange change(std::vector<qint64> ids, QStringList bins, int fields)
{
    StoreChange c;
    c.ids = std::move(ids);
    c.bins = std::move(bins);
    c.fields = fields;
    return c;
}
} // namespace

class TestServerChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The encoder sorts ids and bins, drops duplicates and writes the keys in the order b, f, i.
    void encode_data()
    {
        QTest::addColumn<std::vector<qint64>>("ids");
        QTest::addColumn<QStringList>("bins");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("text");
        QTest::newRow("one order stored")
            << std::vector<qint64>{7} << QStringList{"C1"} << kEvery << json("{'b':['C1'],'f':254,'i':[7]}");
        // Code point order puts 'B8' (0x42) before 'b8' (0x62), and the id 12 appears only once.
        QTest::newRow("moved: both bins, each once, in code point order")
            << std::vector<qint64>{12, 3, 12} << QStringList{"b8", "A1", "B8", "A1"} << kBin
            << json("{'b':['A1','B8','b8'],'f':4,'i':[3,12]}");
        QTest::newRow("marked removed: no field")
            << std::vector<qint64>{5} << QStringList{"D4"} << 0 << json("{'b':['D4'],'f':0,'i':[5]}");
        QTest::newRow("texts written as the server's JSON")
            << std::vector<qint64>{1} << QStringList{QStringLiteral("库\"位\\\n\t") + QChar(1), QString()} << kEvery
            << json("{'b':['','库\\'位\\\\\\n\\t\\u0001'],'f':254,'i':[1]}");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it must be written
        // and read as integer text.
        QTest::newRow("no bin") << std::vector<qint64>{9007199254740993} << QStringList{} << 2
                                << json("{'b':[],'f':2,'i':[9007199254740993]}");
    }
    void encode()
    {
        QFETCH(std::vector<qint64>, ids);
        QFETCH(QStringList, bins);
        QFETCH(int, fields);
        QFETCH(QString, text);
        QCOMPARE(encodeServerChange(change(ids, bins, fields)), text);
        // Read back: the same records, bins and fields (each once).
        const StoreChange read = decodeServerChange(text);
        QVERIFY(!read.everything);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        QCOMPARE(read.ids, ids);
        bins.removeDuplicates();
        QCOMPARE(QSet<QString>(read.bins.begin(), read.bins.end()), QSet<QString>(bins.begin(), bins.end()));
        QCOMPARE(read.bins.size(), bins.size());
        QCOMPARE(read.fields, fields);
    }

    // What the text cannot carry says everything, and reads back as everything.
    void tooMuchIsEverything()
    {
        StoreChange all;
        all.everything = true;
        QCOMPARE(encodeServerChange(all), QStringLiteral("*"));
        // One id above kNoticeMaxRows yields "*", while exactly kNoticeMaxRows ids still encode an
        // object.
        std::vector<qint64> ids(kNoticeMaxRows + 1);
        std::iota(ids.begin(), ids.end(), 1);
        QCOMPARE(encodeServerChange(change(ids, {"A1"}, kEvery)), QStringLiteral("*"));
        ids.resize(kNoticeMaxRows);
        QVERIFY(encodeServerChange(change(ids, {"A1"}, kEvery)).startsWith(u'{'));
        // Long bins, added until the text says everything: the limit is in bytes of the text
        // (three per character here), not characters.
        QStringList bins;
        QString last;
        // Each bin is 130 copies of U+5E93, 390 UTF-8 bytes, followed by its index; the loop stops
        // at the first text that says everything.
        for (int i = 0; i < 60; ++i) {
            bins.append(QString(130, QChar(0x5e93)) + QString::number(i));
            const QString text = encodeServerChange(change({1}, bins, kEvery));
            if (text == kEverythingNotice)
                break;
            last = text;
        }
        QCOMPARE(bins.size(), 21);
        QVERIFY(last.toUtf8().size() < kNoticeLimit);
        // One more bin adds at most 390 + 2 digits + 2 quotes + 1 comma = 395 bytes, so the last
        // object text was within one bin of the limit.
        QVERIFY(last.toUtf8().size() + 395 >= kNoticeLimit);
    }

    // Each of these texts, including the empty one, must decode as everything instead of failing.
    void unreadableIsEverything_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("everything") << "*";
        QTest::newRow("an older trigger's empty notice") << "";
        QTest::newRow("cut short") << json("{'b':['A1'],'f':254,'i':[1,");
        QTest::newRow("not an object") << "[1,2]";
        QTest::newRow("no ids") << json("{'b':['A1'],'f':254}");
        QTest::newRow("an id that is text") << json("{'b':['A1'],'f':254,'i':['1']}");
        QTest::newRow("an id below 1") << json("{'b':['A1'],'f':254,'i':[0]}");
        QTest::newRow("a fraction of an id") << json("{'b':['A1'],'f':254,'i':[1.5]}");
        QTest::newRow("a bin that is a number") << json("{'b':[1],'f':254,'i':[1]}");
        QTest::newRow("fields beyond the seven") << json("{'b':['A1'],'f':256,'i':[1]}");
        QTest::newRow("negative fields") << json("{'b':['A1'],'f':-2,'i':[1]}");
    }
    void unreadableIsEverything()
    {
        QFETCH(QString, text);
        const StoreChange read = decodeServerChange(text);
        QVERIFY(read.everything);
        // An everything change counts as touching every field; three fields are sampled.
        QVERIFY(read.touched(BinCode) && read.touched(ShipDate) && read.touched(Remarks));
    }
};

QTEST_GUILESS_MAIN(TestServerChanges)
#include "test_serverchanges.moc"
