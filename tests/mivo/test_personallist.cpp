// The personal list: its INI file (section "记录数 " with the trailing space) and its window.

#include "mivo/frame/application.h"
#include "mivo/handbook/addresses.h"
#include "mivo/handbook/handbookwindow.h"
#include "mivo/handbook/personallist.h"
#include "platform/files.h"
#include "platform/testing/fakeseams.h"
#include "platform/text.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace mivo;

namespace {

// Each test gets its own temporary folder, and path names 档案项目.ini inside it; the file does not
// exist until something is written. The members are declared dir, path, fakes, app, so the
// initialiser list can use dir.path() for path and pass fakes and path to the Application that is
// built after them.
struct Fixture {
    Fixture() : path(dir.path() + QStringLiteral("/档案项目.ini")), app(fakes.seams(), path) { app.start(); }

    // Goes through the application rather than building a window, then returns the window the
    // application now holds. After a close and flushDeletes this yields a freshly built window
    // that reads the file again.
    PersonalListWindow *open()
    {
        app.openPersonalList();
        return app.personalList();
    }
    // Looks up the child by object name in the window that is open now, so the list must be open
    // first. qFatal stops the whole run, so a renamed control fails loudly instead of crashing on
    // a null pointer.
    template <typename T> T *control(const char16_t *name)
    {
        auto *c = app.personalList()->findChild<T *>(QString::fromUtf16(name));
        if (!c)
            qFatal("missing control");
        return c;
    }
    // Takes column 0 of each top-level item in list order. An entry whose section has no 索引 shows
    // as an empty string, which the "gap" case depends on.
    QStringList rows()
    {
        QStringList out;
        auto *list = control<QTreeWidget>(u"超级档案管理列表框");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(list->topLevelItem(i)->text(0));
        return out;
    }
    // The first click switches the window to entry mode and clears both fields; the second click
    // saves. An empty part is passed as an empty QString, and insert of it leaves the field empty.
    void add(const QString &index, const QString &part)
    {
        auto *button = control<QPushButton>(u"超级加档案按钮");
        button->click();
        control<QLineEdit>(u"编辑索引框")->insert(index); // typed; keyClicks takes Latin-1 only
        control<QLineEdit>(u"编辑料号框")->insert(part);
        button->click();
    }
    // Compares decoded text, not bytes, so the expected strings below are written with \r\n line
    // ends and Chinese section names as plain text.
    QString fileText() const
    {
        QByteArray bytes;
        platform::readFile(path, &bytes);
        return platform::fromCodePage(bytes);
    }
    // Encodes with the same code page that fileText decodes, so a seeded file reads back as the
    // text given here.
    void writeFile(const QString &text) { platform::writeFileAtomic(path, platform::toCodePage(text)); }
    // A closed window is removed through deleteLater; until these events are delivered,
    // personalList() and QPointer still see the old window.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTemporaryDir dir;
    QString path;
    platform::testing::FakeSeams fakes;
    Application app;
};

} // namespace

class PersonalListTest : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyWithoutFile();
    void threeAdditionsAreStoredAndListedAgain();
    void addIsTwoSteps();
    void emptyIndexIsRefused();
    void clearAsksFirst();
    void countSectionKeepsItsTrailingSpace();
    void writesKeepTheFileAsWritten();
    void countIsClampedToTheEntriesPresent_data();
    void countIsClampedToTheEntriesPresent();
    void doubleClickOpensTheProductFile();
    void openedFromTheHandbook();
};

// Opening the list alone must show a top-level 356x215 window with no rows and must not create the
// file.
void PersonalListTest::startsEmptyWithoutFile()
{
    Fixture f;
    PersonalListWindow *w = f.open();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("个人档案型号管理"));
    QCOMPARE(w->size(), QSize(356, 215));
    QVERIFY(!w->parentWidget());
    QVERIFY(f.rows().isEmpty());
    QVERIFY(!QFile::exists(f.path)); // opening writes nothing
}

// The expected file shows the count section placed after the first entry's section and then
// updated in place to 3, while later entries are appended at the end.
void PersonalListTest::threeAdditionsAreStoredAndListedAgain()
{
    Fixture f;
    f.open();
    f.add(QStringLiteral("吸尘器 主机"), QStringLiteral("ZJ-001"));
    f.add(QStringLiteral("second"), QString()); // an empty part number is allowed
    f.add(QStringLiteral("third"), QStringLiteral("P 3"));
    QCOMPARE(f.rows(), QStringList({QStringLiteral("吸尘器 主机"), QStringLiteral("second"), QStringLiteral("third")}));
    QCOMPARE(f.fileText(), QStringLiteral("[档案0]\r\n索引=吸尘器 主机\r\n主件料号=ZJ-001\r\n"
                                          "[记录数 ]\r\n记录数=3\r\n"
                                          "[档案1]\r\n索引=second\r\n主件料号=\r\n"
                                          "[档案2]\r\n索引=third\r\n主件料号=P 3\r\n"));

    // Closing deletes the window, and the application drops its pointer once deferred deletes run.
    // Reopening must rebuild the rows from the file.
    f.app.personalList()->close();
    Fixture::flushDeletes();
    QVERIFY(!f.app.personalList());
    f.open();
    QCOMPARE(f.rows().size(), 3);
    QCOMPARE(f.rows().at(2), QStringLiteral("third"));
}

// The add button toggles between 添加 and 保存. The window grows from 215 to 312 pixels high while the
// 分组框1 fields are shown.
void PersonalListTest::addIsTwoSteps()
{
    Fixture f;
    PersonalListWindow *w = f.open();
    auto *button = f.control<QPushButton>(u"超级加档案按钮");
    auto *index = f.control<QLineEdit>(u"编辑索引框");
    auto *fields = f.control<QWidget>(u"分组框1");
    QCOMPARE(button->text(), QStringLiteral("添加"));
    QVERIFY(!fields->isVisible());
    button->click();
    QCOMPARE(button->text(), QStringLiteral("保存"));
    QCOMPARE(w->height(), 312);
    QVERIFY(fields->isVisible());
    QTest::keyClicks(index, QStringLiteral("idx"));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("添加"));
    QCOMPARE(w->height(), 215);
    QVERIFY(!fields->isVisible());
    QCOMPARE(index->text(), QStringLiteral("idx")); // kept until the next "添加"
    // A second 添加 starts a new entry and clears the field kept from the last save.
    button->click();
    QCOMPARE(index->text(), QString());

    // Cancelling an entry drops it: nothing more is written.
    const QString before = f.fileText();
    QTest::keyClicks(index, QStringLiteral("dropped"));
    // The window is in entry mode here; cancel hides the window and nothing is saved.
    f.control<QPushButton>(u"超级档案取消按钮")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(f.fileText(), before);
}

// Saving with an empty index must show one Ok-only message and stay in entry mode at 312 pixels.
// No row is added and the file is still not created.
void PersonalListTest::emptyIndexIsRefused()
{
    Fixture f;
    PersonalListWindow *w = f.open();
    auto *button = f.control<QPushButton>(u"超级加档案按钮");
    button->click();
    QTest::keyClicks(f.control<QLineEdit>(u"编辑料号框"), QStringLiteral("P1"));
    button->click();
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages[0].text, QStringLiteral("红色部分内容不能为空!"));
    QCOMPARE(f.fakes.dialogs.messages[0].title, QStringLiteral("信息："));
    QCOMPARE(f.fakes.dialogs.messages[0].buttons, platform::Buttons::Ok);
    QCOMPARE(button->text(), QStringLiteral("保存"));
    QCOMPARE(w->height(), 312);
    QVERIFY(f.rows().isEmpty());
    QVERIFY(!QFile::exists(f.path));
}

// The queued Cancel answers the first confirmation, so the file and both rows must survive that
// click.
void PersonalListTest::clearAsksFirst()
{
    Fixture f;
    f.open();
    f.add(QStringLiteral("a"), QStringLiteral("1"));
    f.add(QStringLiteral("b"), QStringLiteral("2"));
    const QString stored = f.fileText();

    f.fakes.dialogs.answers.push_back(platform::Answer::Cancel);
    f.control<QPushButton>(u"超级初始按钮")->click();
    QCOMPARE(f.fakes.dialogs.messages.back().text, QStringLiteral("是否决定清空配置表？"));
    QCOMPARE(f.fakes.dialogs.messages.back().title, QStringLiteral("提示"));
    QCOMPARE(f.fakes.dialogs.messages.back().buttons, platform::Buttons::OkCancel);
    QCOMPARE(f.fileText(), stored);
    QCOMPARE(f.rows().size(), 2);

    QPointer<PersonalListWindow> old = f.app.personalList();
    // No answer is queued for this click, and the clear goes ahead.
    f.control<QPushButton>(u"超级初始按钮")->click(); // OK
    Fixture::flushDeletes();
    // Clearing replaces the window: the old one is deleted and a new visible, empty one takes its
    // place.
    QVERIFY(!old);
    QVERIFY(f.app.personalList() && f.app.personalList()->isVisible());
    QVERIFY(f.rows().isEmpty());
    // After clearing, the file holds only the count section, set to 0.
    QCOMPARE(f.fileText(), QStringLiteral("[记录数 ]\r\n记录数=0\r\n"));

    // The next entry starts again at 档案0.
    f.add(QStringLiteral("c"), QStringLiteral("3"));
    // PersonalListFile reads the file directly, so the stored state is checked apart from the
    // window.
    QCOMPARE(PersonalListFile(f.path).count(), 1);
    QCOMPARE(PersonalListFile(f.path).indexText(0), QStringLiteral("c"));
}

// The section name must match exactly, trailing space included. A count of 1 lists only 档案0 even
// though 档案1 is present.
void PersonalListTest::countSectionKeepsItsTrailingSpace()
{
    Fixture f;
    // Written without the space: not this file's count, so no entries.
    f.writeFile(QStringLiteral("[记录数]\r\n记录数=2\r\n[档案0]\r\n索引=x\r\n[档案1]\r\n索引=y\r\n"));
    f.open();
    QVERIFY(f.rows().isEmpty());
    f.app.personalList()->close();
    Fixture::flushDeletes();

    // With the space, and only the first N sections count; a count that is no number gives 0.
    f.writeFile(QStringLiteral("[记录数 ]\r\n记录数=1\r\n[档案0]\r\n索引=x\r\n[档案1]\r\n索引=y\r\n"));
    f.open();
    QCOMPARE(f.rows(), QStringList{QStringLiteral("x")});
    f.app.personalList()->close();
    Fixture::flushDeletes();
    f.writeFile(QStringLiteral("[记录数 ]\r\n记录数=abc\r\n[档案0]\r\n索引=x\r\n"));
    // A count that does not parse as a number reads as 0 even with 档案0 present.
    QCOMPARE(PersonalListFile(f.path).count(), 0);
}

// Adding to a seeded file keeps the space-less [记录数] section untouched and raises the real count
// from 1 to 2. 档案1 is appended after the existing text without its trailing blank lines.
void PersonalListTest::writesKeepTheFileAsWritten()
{
    Fixture f;
    // The count without the space is another section and stays as it is; empty lines at the end
    // of the file are left out once it is rewritten.
    f.writeFile(QStringLiteral("[记录数]\r\n记录数=7\r\n[记录数 ]\r\n记录数=1\r\n[档案0]\r\n索引=a\r\n\r\n\r\n"));
    f.open();
    f.add(QStringLiteral("new"), QStringLiteral("N-1"));
    QCOMPARE(f.fileText(), QStringLiteral("[记录数]\r\n记录数=7\r\n[记录数 ]\r\n记录数=2\r\n[档案0]\r\n索引=a\r\n"
                                          "[档案1]\r\n索引=new\r\n主件料号=N-1\r\n"));
}

// x has part number "AB 12" and y has none. The opened URL is documentBases().item followed by the
// part number and ".pdf".
void PersonalListTest::doubleClickOpensTheProductFile()
{
    Fixture f;
    f.writeFile(
        QStringLiteral("[记录数 ]\r\n记录数=2\r\n[档案0]\r\n索引=x\r\n主件料号=AB 12\r\n[档案1]\r\n索引=y\r\n"));
    f.open();
    auto *list = f.control<QTreeWidget>(u"超级档案管理列表框");
    const QString item = documentBases().item;

    // No row selected: index -1, the bare ".pdf".
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, 120));
    QCOMPARE(f.fakes.shell.opened.size(), 1);
    QCOMPARE(QString::fromLatin1(f.fakes.shell.opened.back().toEncoded()), item + QStringLiteral(".pdf"));

    // Clicks first to select the row and then double-clicks. The space in "AB 12" comes out
    // percent-encoded as %20 in the opened URL.
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(QString::fromLatin1(f.fakes.shell.opened.back().toEncoded()), item + QStringLiteral("AB%2012.pdf"));
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // y has no part number, so its URL is the bare ".pdf" like the case with no selection.
    QCOMPARE(QString::fromLatin1(f.fakes.shell.opened.back().toEncoded()), item + QStringLiteral(".pdf"));
    QVERIFY(!f.app.personalList()->isMinimized());
}

// The handbook's 超级档案配置按钮 opens the same personal list. A second click must leave it at 356x215,
// which rules out a window grown into entry mode or a second window.
void PersonalListTest::openedFromTheHandbook()
{
    Fixture f;
    f.app.openHandbook();
    f.app.handbook()->findChild<QPushButton *>(QStringLiteral("超级档案配置按钮"))->click();
    QVERIFY(f.app.personalList() && f.app.personalList()->isVisible());
    f.app.handbook()->findChild<QPushButton *>(QStringLiteral("超级档案配置按钮"))->click();
    QCOMPARE(f.app.personalList()->size(), QSize(356, 215)); // the one window, reused
}

// Each row seeds a file, gives the rows expected on opening and the section the next addition must
// land in. Worked case "count below the entries": count 2 with three sections lists a and b, and
// the next entry goes to 档案2, overwriting c.
void PersonalListTest::countIsClampedToTheEntriesPresent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("nextSection"); // where the next entry is stored
    const QString three = QStringLiteral("[档案0]\r\n索引=a\r\n[档案1]\r\n索引=b\r\n[档案2]\r\n索引=c\r\n");
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // 2147483647 is clamped to the three sections present, so the new entry goes to 档案3 and the
    // count becomes 4.
    QTest::newRow("largest count") << QStringLiteral("[记录数 ]\r\n记录数=2147483647\r\n") + three << abc
                                   << QStringLiteral("档案3");
    QTest::newRow("count above the entries")
        << QStringLiteral("[记录数 ]\r\n记录数=5\r\n") + three << abc << QStringLiteral("档案3");
    QTest::newRow("count below the entries")
        << QStringLiteral("[记录数 ]\r\n记录数=2\r\n") + three << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringLiteral("档案2");
    // A gap keeps rows and sections in step: the missing entry is an empty row.
    QTest::newRow("gap") << QStringLiteral("[记录数 ]\r\n记录数=9\r\n[档案0]\r\n索引=a\r\n[档案2]\r\n索引=c\r\n")
                         << QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")} << QStringLiteral("档案3");
    // 档案01 and 档案-1 are not read as entries, so nothing is listed and the next entry starts at
    // 档案0.
    QTest::newRow("only oddly named sections")
        << QStringLiteral("[记录数 ]\r\n记录数=4\r\n[档案01]\r\n索引=x\r\n[档案-1]\r\n索引=y\r\n") << QStringList()
        << QStringLiteral("档案0");
    // A negative count lists nothing even though 档案0 to 档案2 exist, and the next entry overwrites
    // 档案0.
    QTest::newRow("negative count") << QStringLiteral("[记录数 ]\r\n记录数=-3\r\n") + three << QStringList()
                                    << QStringLiteral("档案0");
    // A hand-written path keeps its backslashes; only a value the program quoted is unescaped.
    QTest::newRow("values as written")
        << QStringLiteral("[记录数 ]\r\n记录数=3\r\n[档案0]\r\n索引=C:\\new\r\n[档案1]\r\n索引='q'\r\n"
                          "[档案2]\r\n索引=\"a\\nb\"\r\n")
        << QStringList{QStringLiteral("C:\\new"), QStringLiteral("q"), QStringLiteral("a\nb")}
        << QStringLiteral("档案3");
    // Only the first 档案0 section and its first 索引 key are read; the later duplicates are ignored.
    QTest::newRow("first section of a name counts")
        << QStringLiteral("[记录数 ]\r\n记录数=1\r\n[档案0]\r\n索引=first\r\n索引=again\r\n[档案0]\r\n索引=second\r\n")
        << QStringList{QStringLiteral("first")} << QStringLiteral("档案1");
}

// After seeding and opening, one addition must land in nextSection, and the stored count must
// become rows + 1. In the "gap" case that is 3 + 1 = 4, with "new" in 档案3.
void PersonalListTest::countIsClampedToTheEntriesPresent()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(QString, nextSection);
    Fixture f;
    f.writeFile(file);
    f.open();
    QCOMPARE(f.rows(), rows);
    f.add(QStringLiteral("new"), QStringLiteral("N-1"));
    PersonalListFile stored(f.path);
    QCOMPARE(stored.read(nextSection, QStringLiteral("索引")), QStringLiteral("new"));
    QCOMPARE(stored.count(), int(rows.size()) + 1);
}

QTEST_MAIN(PersonalListTest)
#include "test_personallist.moc"
