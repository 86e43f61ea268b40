// INI profile files: reading and writing with the Windows profile-function rules.

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using platform::IniDocument;

// Qt Test cases for IniDocument, IniLookup, iniNameKey and the profile-file functions; each *_data
// slot builds a table of rows, and the slot of the same name without the suffix runs once for each
// row.
class TestIni : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Mixes CRLF, LF and a lone CR as line ends, and holds two sections whose names differ
        // only in case, [B2] and [b2], so the rows below can check which one a lookup reaches.
        const QString t = QStringLiteral("[A1]\r\n颜色=红色\r\n[B2]\n 颜色 =  蓝色  \r[b2]\r\n颜色=黑色\r\n");
        QTest::newRow("plain") << t << "A1" << QStringLiteral("颜色") << QStringLiteral("红色");
        // Asking for b2 gets 蓝色 from the earlier [B2], not 黑色 from [b2]: names match without
        // regard to case, and the first matching section is used.
        QTest::newRow("section case, first one wins") << t << "b2" << QStringLiteral("颜色") << QStringLiteral("蓝色");
        // The blanks around the asked section name, around the key and around the value are all
        // trimmed, and the lone CR after the value still ends its line.
        QTest::newRow("LF and CR line ends, trimmed value")
            << t << " B2 " << QStringLiteral("颜色") << QStringLiteral("蓝色");
        QTest::newRow("missing section") << t << "C1" << QStringLiteral("颜色") << QString();
        QTest::newRow("missing key") << t << "A1" << QStringLiteral("值") << QString();
        QTest::newRow("key case") << QStringLiteral("[s]\r\nKey=v\r\n") << "S"
                                  << "KEY"
                                  << "v";
        // Only the outer pair of double quotes goes, so the file text ""v"" reads as "v" with its
        // quotes.
        QTest::newRow("quotes stripped once") << QStringLiteral("[s]\r\nk=\"\"v\"\"\r\n") << "s"
                                              << "k"
                                              << "\"v\"";
        // A value that opens with a single quote and closes with a double quote is not quoted, so
        // both marks stay.
        QTest::newRow("unmatched quote kept") << QStringLiteral("[s]\r\nk='v\"\r\n") << "s"
                                              << "k"
                                              << "'v\"";
        // The bare line k is skipped, so the later k=2 supplies the key.
        QTest::newRow("line without = is no key") << QStringLiteral("[s]\r\nk\r\nk=2\r\n") << "s"
                                                  << "k"
                                                  << "2";
        // A key=value line above the first header belongs to no section, so asking for k in [s]
        // finds nothing.
        QTest::newRow("keys before any section are unreachable") << QStringLiteral("k=1\r\n[s]\r\n") << "s"
                                                                 << "k"
                                                                 << "";
        // Only a double-quoted value in the writer's escaped form is unescaped.
        QTest::newRow("escaped, quoted") << QStringLiteral("[s]\r\nk=\"a\\r\\nb\\\\c\"\r\n") << "s"
                                         << "k"
                                         << "a\r\nb\\c";
        // Inside double quotes the blanks at the ends of 第二行 survive trimming, while the escaped
        // CR LF becomes a real line break.
        QTest::newRow("stored reminder") << QStringLiteral("[提醒]\r\n提醒内容=\"第一行\\r\\n 第二行 \"\r\n") << "提醒"
                                         << "提醒内容"
                                         << "第一行\r\n 第二行 ";
        // An unquoted value keeps its backslashes, so a path typed by hand is not turned into
        // control characters.
        QTest::newRow("hand-written path") << QStringLiteral("[s]\r\nk=C:\\new\\table\r\n") << "s"
                                           << "k"
                                           << "C:\\new\\table";
        QTest::newRow("unquoted escapes are literal") << QStringLiteral("[s]\r\nk=a\\r\\nb\\\\c\r\n") << "s"
                                                      << "k"
                                                      << "a\\r\\nb\\\\c";
        // The value is quoted, but \P is not one of the writer's escapes, so the whole value is
        // taken literally and \n stays two characters.
        QTest::newRow("quoted, not escaped form") << QStringLiteral("[s]\r\nk=\"C:\\new\\Program\"\r\n") << "s"
                                                  << "k"
                                                  << "C:\\new\\Program";
        // Single quotes are removed, yet the text between them is never unescaped.
        QTest::newRow("single quotes are literal") << QStringLiteral("[s]\r\nk='a\\nb'\r\n") << "s"
                                                   << "k"
                                                   << "a\\nb";
    }
    // Each row is read both straight from the document and through an IniLookup built from it, and
    // the two paths must give the same value.
    void read()
    {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(IniDocument::fromText(text).value(section, key), value);
        QCOMPARE(platform::IniLookup(IniDocument::fromText(text)).value(section, key), value);
    }

    // Rows cover the two IniOptions: exactSectionNames makes blanks in section names count, and
    // dropTrailingEmptyLines removes the run of empty lines at the end of the text when a value is
    // set.
    void options_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("dropEmpty");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("found"); // the value of k in the section before the write
        QTest::addColumn<QString>("after"); // the text once k=v is written there
        // The header [s ] carries a trailing blank, so by default it answers to s, but with exact
        // names it answers only to "s ".
        const QString blank = QStringLiteral("[s ]\r\nk=1\r\n");
        QTest::newRow("trimmed by default") << blank << false << false << "s"
                                            << "1"
                                            << "[s ]\r\nk=v\r\n";
        QTest::newRow("exact: trailing blank matched") << blank << true << false << "s "
                                                       << "1"
                                                       << "[s ]\r\nk=v\r\n";
        // With exact names, s misses [s ], so the write appends a second section [s] after it.
        QTest::newRow("exact: the trimmed name is another section") << blank << true << false << "s"
                                                                    << ""
                                                                    << "[s ]\r\nk=1\r\n[s]\r\nk=v\r\n";
        // The new header keeps the blanks exactly as asked: [ t ].
        QTest::newRow("exact: new section written as given") << blank << true << false << " t "
                                                             << ""
                                                             << "[s ]\r\nk=1\r\n[ t ]\r\nk=v\r\n";
        // Exact names still ignore letter case and the white space outside the brackets, and the
        // untouched header line is written back as it was, indent and tab included.
        QTest::newRow("exact: letter case ignored, blanks around the brackets too") << "  [S ]\t\r\nk=1\r\n"
                                                                                    << true << false << "s "
                                                                                    << "1"
                                                                                    << "  [S ]\t\r\nk=v\r\n";
        // Of [a ], [a] and [A ], only [a] equals a exactly, so its k=2 is read and replaced while
        // the other two stay as they were.
        QTest::newRow("exact: first matching section wins") << "[a ]\r\nk=1\r\n[a]\r\nk=2\r\n[A ]\r\nk=3\r\n"
                                                            << true << false << "a"
                                                            << "2"
                                                            << "[a ]\r\nk=1\r\n[a]\r\nk=v\r\n[A ]\r\nk=3\r\n";
        // Ends with three empty lines after a line that holds one space.
        const QString trailing = QStringLiteral("[s]\r\n\r\nk=1\r\n \r\n\r\n\r\n");
        QTest::newRow("empty lines at the end kept by default") << trailing << false << false << "t"
                                                                << ""
                                                                << "[s]\r\n\r\nk=1\r\n \r\n\r\n\r\n[t]\r\nk=v\r\n";
        // The three empty lines go before the new section is appended, but the line with one space
        // stays, so a blank line is not counted as empty; the empty line inside [s] is kept too.
        QTest::newRow("empty lines at the end dropped") << trailing << false << true << "t"
                                                        << ""
                                                        << "[s]\r\n\r\nk=1\r\n \r\n[t]\r\nk=v\r\n";
        // Replacing an existing value, not only appending one, also drops the trailing empty
        // lines.
        QTest::newRow("dropped on a replaced value too") << trailing << false << true << "s"
                                                         << "1"
                                                         << "[s]\r\n\r\nk=v\r\n \r\n";
    }
    void options()
    {
        QFETCH(QString, before);
        QFETCH(bool, exact);
        QFETCH(bool, dropEmpty);
        QFETCH(QString, section);
        QFETCH(QString, found);
        QFETCH(QString, after);
        // The same options are handed to fromText and to both profile functions, so the document
        // and file results can be compared row for row.
        const platform::IniOptions options{.exactSectionNames = exact, .dropTrailingEmptyLines = dropEmpty};
        const QString k = QStringLiteral("k");
        IniDocument doc = IniDocument::fromText(before, options);
        QCOMPARE(doc.value(section, k), found);
        // In every row an empty found means the key and its section are both absent, so hasKey and
        // hasSection are checked against it.
        QCOMPARE(doc.hasKey(section, k), !found.isEmpty());
        QCOMPARE(platform::IniLookup(doc).value(section, k), found);
        QCOMPARE(platform::IniLookup(doc).hasSection(section), !found.isEmpty());
        QVERIFY(doc.setValue(section, k, QStringLiteral("v")));
        QCOMPARE(doc.text(), after);

        // The same through the profile functions, byte for byte.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        // The file is seeded with the before text in the code-page encoding, which is also how the
        // bytes are compared after the write.
        QVERIFY(platform::writeFileAtomic(path, platform::toCodePage(before)));
        // The empty default means a missing key reads as an empty string, which matches found.
        QCOMPARE(platform::readProfileString(path, section, k, {}, options), found);
        QVERIFY(
            platform::writeProfileString(path, section, k, QStringLiteral("v"), platform::IniQuote::AsNeeded, options));
        QByteArray bytes;
        QVERIFY(platform::readFile(path, &bytes));
        // The profile write must produce exactly the bytes of IniDocument::text() after the same
        // setValue.
        QCOMPARE(bytes, platform::toCodePage(after));
        QCOMPARE(platform::readProfileString(path, section, k, {}, options), QStringLiteral("v"));
    }

    // Sections whose names match under the current rule are listed once, under the spelling of
    // their first occurrence.
    void lookupListsEachSectionOnce()
    {
        const QString text = QStringLiteral("[a ]\r\nk=1\r\n[ A]\r\n[b]\r\n[A ]\r\nk=2\r\n");
        // By default [a ], [ A] and [A ] all reduce to a, so the list is a, then b.
        QCOMPARE(platform::IniLookup(IniDocument::fromText(text)).sections(), (QStringList{"a", "b"}));
        const platform::IniLookup exact(IniDocument::fromText(text, {.exactSectionNames = true}));
        // With exact names, only [a ] and [A ] share a key, while " A" has a leading blank and is
        // listed on its own.
        QCOMPARE(exact.sections(), (QStringList{"a ", " A", "b"}));
        // A lookup for "A " reaches the first section, [a ], and gets 1 rather than the 2 under [A
        // ]; the key K also matches k regardless of case.
        QCOMPARE(exact.value(QStringLiteral("A "), QStringLiteral("K")), QStringLiteral("1"));
        // With exact names, a matches none of the sections, so the supplied default comes back.
        QCOMPARE(exact.value(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("none")), QStringLiteral("none"));
    }

    // Two names share a key exactly when the document matches one by the other.
    void nameKeys_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("same");
        // Space and tab around the name are trimmed, and ASCII letter case is ignored.
        QTest::newRow("blanks and case") << " A1\t"
                                         << "a1" << false << true;
        // The ideographic space U+3000 is not trimmed, so the two names differ.
        QTest::newRow("other white space is part of the name") << QStringLiteral("\u3000A1") << "A1" << false << false;
        // The vertical tab is not trimmed either.
        QTest::newRow("vertical tab is part of the name") << QStringLiteral("A1\v") << "A1" << false << false;
        QTest::newRow("letter case beyond ASCII") << QStringLiteral("Ä1") << QStringLiteral("ä1") << false << true;
        // Final sigma and capital sigma both case-fold to σ, whereas lowering Σ would give σ and
        // miss ς.
        QTest::newRow("folded, not lowered") << QStringLiteral("ς") << QStringLiteral("Σ") << false << true;
        QTest::newRow("exact: blanks count") << "s "
                                             << "s" << true << false;
        QTest::newRow("exact: case does not") << "S "
                                              << "s " << true << true;
    }
    void nameKeys()
    {
        QFETCH(QString, written);
        QFETCH(QString, asked);
        QFETCH(bool, exact);
        QFETCH(bool, same);
        // The key function and the document's own section matching must give the same answer for
        // each pair.
        QCOMPARE(platform::iniNameKey(written, exact) == platform::iniNameKey(asked, exact), same);
        // The written name becomes a header, and hasKey with the asked name shows whether the
        // document treats the two names as one section.
        const IniDocument doc =
            IniDocument::fromText(u'[' + written + QStringLiteral("]\r\nk=1\r\n"), {.exactSectionNames = exact});
        QCOMPARE(doc.hasKey(asked, QStringLiteral("k")), same);
    }

    void write_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        // The new value replaces the old one in its own line, and the keys before and after keep
        // their order.
        QTest::newRow("replace in place") << "[A1]\r\nx=1\r\nk=old\r\ny=2\r\n"
                                          << "a1"
                                          << "new"
                                          << "[A1]\r\nx=1\r\nk=new\r\ny=2\r\n";
        // A new key goes after the last key of its section, ahead of the empty line that separates
        // it from [B1].
        QTest::newRow("new key at the end of its section") << "[A1]\r\nx=1\r\n\r\n[B1]\r\nk=2\r\n"
                                                           << "A1"
                                                           << "v"
                                                           << "[A1]\r\nx=1\r\nk=v\r\n\r\n[B1]\r\nk=2\r\n";
        // An LF-only text without a final line end comes back with CRLF on every line, followed by
        // the new section.
        QTest::newRow("new section at the end") << "[A1]\nk=1"
                                                << "B1"
                                                << "v"
                                                << "[A1]\r\nk=1\r\n[B1]\r\nk=v\r\n";
        QTest::newRow("empty file") << ""
                                    << "B1"
                                    << "v"
                                    << "[B1]\r\nk=v\r\n";
        // Line breaks inside the value are escaped and the value is quoted, so neither b=c nor [x]
        // can be read back as a line of its own.
        QTest::newRow("value with line breaks stays on one line") << ""
                                                                  << "s"
                                                                  << "a\nb=c\r\n[x]"
                                                                  << "[s]\r\nk=\"a\\nb=c\\r\\n[x]\"\r\n";
        // Nothing here needs quotes, so the backslash is written as it is and read back literally,
        // as in the hand-written path row.
        QTest::newRow("backslashes stored as they are") << ""
                                                        << "s"
                                                        << "C:\\new"
                                                        << "[s]\r\nk=C:\\new\r\n";
        // Blanks at the ends force quotes, and once quoted the value is in escaped form, so its
        // backslash is doubled.
        QTest::newRow("blanks at the ends") << ""
                                            << "s"
                                            << " a\\n "
                                            << "[s]\r\nk=\" a\\\\n \"\r\n";
        // The writer adds one more pair of quotes, which the reader strips again.
        QTest::newRow("value in quotes") << ""
                                         << "s"
                                         << "\"q\""
                                         << "[s]\r\nk=\"\"q\"\"\r\n";
        // The value is wrapped in double quotes because the reader would otherwise strip its
        // single quotes.
        QTest::newRow("value in single quotes") << ""
                                                << "s"
                                                << "'q'"
                                                << "[s]\r\nk=\"'q'\"\r\n";
        // A lone quote is not a pair, so it is written bare and read back unchanged.
        QTest::newRow("one quote") << ""
                                   << "s"
                                   << "\""
                                   << "[s]\r\nk=\"\r\n";
        QTest::newRow("empty value") << ""
                                     << "s"
                                     << ""
                                     << "[s]\r\nk=\r\n";
    }
    void write()
    {
        QFETCH(QString, before);
        QFETCH(QString, section);
        QFETCH(QString, value);
        QFETCH(QString, after);
        IniDocument doc = IniDocument::fromText(before);
        QVERIFY(doc.setValue(section, QStringLiteral("k"), value));
        QCOMPARE(doc.text(), after);
        // Every written text must read back to the value that was set.
        QCOMPARE(IniDocument::fromText(doc.text()).value(section, QStringLiteral("k")), value);
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        // The values resemble escapes, quotes, blanks, line breaks and structure characters, and
        // each one is also its own row name.
        for (const char *v : {"", "x", "C:\\new", "\\", "\\\\", "a\\r\\n", "\"", "\"\"", "'a'", " ", "\t", "a\nb",
                              "\r\n\r", "\"a\\nb\"", "\" x", "=[]", "a\\"})
            QTest::newRow(v) << QString::fromUtf8(v);
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        // Each value must survive both quoting modes.
        for (platform::IniQuote quote : {platform::IniQuote::AsNeeded, platform::IniQuote::Always}) {
            IniDocument doc;
            QVERIFY(doc.setValue(QStringLiteral("s"), QStringLiteral("k"), value, quote));
            // There are exactly two line ends, one for the header and one for the key line, so no
            // value can spill onto a line of its own.
            QCOMPARE(doc.text().count(u'\n'), 2);
            QCOMPARE(IniDocument::fromText(doc.text()).value(QStringLiteral("s"), QStringLiteral("k")), value);
        }
    }

    // These names contain characters that could break a line, close a header, split a key from its
    // value or start a header.
    void namesThatWouldChangeTheStructureAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("LF in section") << "a\n[b"
                                       << "k";
        QTest::newRow("CR in section") << "a\rk=v"
                                       << "k";
        QTest::newRow("] in section") << "a]x"
                                      << "k";
        QTest::newRow("LF in key") << "s"
                                   << "k\n[x]";
        QTest::newRow("CR in key") << "s"
                                   << "k\r";
        QTest::newRow("= in key") << "s"
                                  << "a=b";
        // A key line that begins with [ after its blanks would be read back as a header.
        QTest::newRow("[ starting a key") << "s"
                                          << " [x]";
    }
    void namesThatWouldChangeTheStructureAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QString before = QStringLiteral("[s]\r\nk=1\r\n");
        IniDocument doc = IniDocument::fromText(before);
        QVERIFY(!doc.setValue(section, key, QStringLiteral("v")));
        // A refused write leaves the document unmarked as changed and its text untouched.
        QVERIFY(!doc.isModified());
        QCOMPARE(doc.text(), before);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QVERIFY(platform::writeFileAtomic(path, platform::toCodePage(before)));
        // The profile function refuses the same names and leaves the file's bytes as they were.
        QVERIFY(!platform::writeProfileString(path, section, key, QStringLiteral("v")));
        QByteArray bytes;
        QVERIFY(platform::readFile(path, &bytes));
        QCOMPARE(bytes, platform::toCodePage(before));
    }

    void fileWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clor.ini"));
        QVERIFY(
            platform::writeProfileString(path, QStringLiteral("A1"), QStringLiteral("颜色"), QStringLiteral("绿色")));
        QByteArray bytes;
        QVERIFY(platform::readFile(path, &bytes));
        // Creating the file writes the header and the key with CRLF, in the code-page encoding.
        QCOMPARE(bytes, platform::toCodePage(QStringLiteral("[A1]\r\n颜色=绿色\r\n")));
        QCOMPARE(platform::readProfileString(path, QStringLiteral("a1"), QStringLiteral("颜色")),
                 QStringLiteral("绿色"));

        // Writing the same value again must not replace the file.
        const QDateTime stamp = QFileInfo(path).lastModified();
        // Waits so that a rewrite of the file would show a newer modification time.
        QTest::qWait(20);
        QVERIFY(
            platform::writeProfileString(path, QStringLiteral("A1"), QStringLiteral("颜色"), QStringLiteral("绿色")));
        // Writing an unchanged value leaves the file alone, so its time stays the same.
        QCOMPARE(QFileInfo(path).lastModified(), stamp);

        // A missing folder is not created.
        QVERIFY(!platform::writeProfileString(dir.filePath(QStringLiteral("no/such.ini")), QStringLiteral("s"),
                                              QStringLiteral("k"), QStringLiteral("v")));
        // The failed write must not have created the folder on the way.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
        // A missing file reads as empty.
        QCOMPARE(platform::readProfileString(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("s"),
                                             QStringLiteral("k"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
    }

    void batchSavesOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        IniDocument doc;
        // Loading a file that does not exist returns false, leaving an empty document that still
        // takes values.
        QVERIFY(!doc.load(path));
        for (int i = 0; i < 5; ++i)
            doc.setValue(QStringLiteral("S%1").arg(i), QStringLiteral("k"), QString::number(i));
        QVERIFY(doc.save(path));
        // save clears the modified flag.
        QVERIFY(!doc.isModified());
        IniDocument again;
        QVERIFY(again.load(path));
        QCOMPARE(again.sections(), (QStringList{"S0", "S1", "S2", "S3", "S4"}));
        // Setting S3's k to the value it already holds, under other letter case, changes nothing,
        // so setValue returns false and the document stays unmodified.
        QVERIFY(!again.setValue(QStringLiteral("s3"), QStringLiteral("K"), QStringLiteral("3")));
        QVERIFY(!again.isModified());
        // The section goes with its header and its key line, and the other sections keep their
        // order.
        QVERIFY(again.removeSection(QStringLiteral("S1")));
        QCOMPARE(again.text(), QStringLiteral("[S0]\r\nk=0\r\n[S2]\r\nk=2\r\n[S3]\r\nk=3\r\n[S4]\r\nk=4\r\n"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestIni)
#include "test_ini.moc"
