/*
 * Manages the user's own list of part numbers, each stored under an index text in an INI file, and
 * a window to browse, add to, clear and open that list. PersonalListFile loads the file again for
 * every read and writes each key separately, so nothing is cached between calls. Each entry lives
 * in a section named by entrySection(n) and holds an index key and a part key; a count section
 * records how many entries there are. indexTexts treats the count only as an upper bound and stops
 * after the highest entry actually present below it. The window fills its tree from indexTexts,
 * appends new entries through store() using the new row as k, and opens a double-clicked row's
 * part number as a pdf under the item base through the LinkControl.
 */
#include "mivo/handbook/personallist.h"

#include "mivo/frame/layout.h"
#include "mivo/handbook/linkcontrol.h"
#include "platform/datafolder.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace mivo {

namespace {

const QString kTitle = QStringLiteral("个人档案型号管理");
const QString kColumn = QStringLiteral("档案资料");
const QString kClear = QStringLiteral("清空设置");
const QString kAdd = QStringLiteral("添加");
const QString kSave = QStringLiteral("保存");
const QString kCancel = QStringLiteral("取消");
const QString kIndexLabel = QStringLiteral("索  引");
const QString kPartLabel = QStringLiteral("BOM料号");
const QString kIndexRequired = QStringLiteral("红色部分内容不能为空!");
const QString kClearQuestion = QStringLiteral("是否决定清空配置表？");
const QString kClearTitle = QStringLiteral("提示");
const QString kCountKey = QStringLiteral("记录数");
const QString kIndexKey = QStringLiteral("索引");
const QString kPartKey = QStringLiteral("主件料号");
const QString kPdf = QStringLiteral(".pdf");

// The count section's name ends in a blank that must stay: sections are matched as written.
// Writing has always left out empty lines at the end of the file.
constexpr platform::IniOptions kListFormat{.exactSectionNames = true, .dropTrailingEmptyLines = true};

platform::IniDocument loadList(const QString &path)
{
    // Every caller gets a fresh load of the file in the list's format.
    platform::IniDocument doc(kListFormat);
    doc.load(path);
    return doc;
}

// The highest n below `limit` whose section "档案n" is present, or -1.
int lastEntryBelow(const platform::IniLookup &list, int limit)
{
    // The prefix is the name of section 0 minus its last character; case-folding both sides makes
    // the prefix match ignore case.
    const QString prefix = PersonalListFile::entrySection(0).chopped(1).toCaseFolded();
    int last = -1;
    for (const QString &section : list.sections()) {
        const QString name = section.toCaseFolded();
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        const int n = name.mid(prefix.size()).toInt(&ok);
        // Only the name the entry is read under: "档案07" is no entry.
        if (ok && n >= 0 && n < limit && n > last && PersonalListFile::entrySection(n).toCaseFolded() == name)
            last = n;
    }
    return last;
}

} // namespace

QString personalListPath(const QString &dataFolder, const QString &homeFolder)
{
    const QString name = QStringLiteral("档案项目.ini");
    const QString old = homeFolder + u'/' + name;
    const QString now = dataFolder + u'/' + name;
    // Falls back to the home folder when the data folder cannot be made.
    if (!platform::makePrivateFolder(dataFolder))
        return old;
    // With no old file, no move is tried and the new path is used even if no file exists there
    // yet; a failed move keeps the old file in use.
    if (QFileInfo(old).isFile() && !platform::moveOnce(old, now))
        return old;
    return now;
}

QString PersonalListFile::read(const QString &section, const QString &key) const
{
    return loadList(path_).value(section, key);
}

QStringList PersonalListFile::indexTexts() const
{
    const platform::IniLookup list(loadList(path_));
    // A negative count is treated as 0.
    const int stored = qMax(0, platform::textToInt(list.value(countSection(), kCountKey)));
    // For example, with a count of 5 and sections for 0, 1 and 3: the last entry below 5 is 3, so
    // there are 4 rows, one of them for entry 2 even though its section is absent.
    const int rows = lastEntryBelow(list, stored) + 1;
    QStringList out;
    out.reserve(rows);
    for (int n = 0; n < rows; ++n)
        out.append(list.value(entrySection(n), kIndexKey));
    return out;
}

bool PersonalListFile::write(const QString &section, const QString &key, const QString &value)
{
    return platform::writeProfileString(path_, section, key, value, platform::IniQuote::AsNeeded, kListFormat);
}

int PersonalListFile::count() const
{
    return qMax(0, platform::textToInt(read(countSection(), kCountKey)));
}

QString PersonalListFile::indexText(int n) const
{
    return read(entrySection(n), kIndexKey);
}

QString PersonalListFile::partNumber(int n) const
{
    return read(entrySection(n), kPartKey);
}

void PersonalListFile::store(int k, const QString &indexText, const QString &partNumber)
{
    write(entrySection(k), kIndexKey, indexText);
    write(entrySection(k), kPartKey, partNumber);
    // The count always becomes k + 1, so storing at a lower k shrinks the recorded count.
    write(countSection(), kCountKey, QString::number(k + 1));
}

void PersonalListFile::clear()
{
    // Removing the file first means the write below starts a new file that holds only the count
    // section, set to 0.
    QFile::remove(path_);
    write(countSection(), kCountKey, QStringLiteral("0"));
}

PersonalListWindow::PersonalListWindow(const platform::Seams &seams, const DocumentBases &bases,
                                       const QString &filePath)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      seams_(seams), bases_(bases), file_(filePath)
{
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window opens in browsing mode; the entry group is hidden below.
    setFixedSize(356, kBrowsingHeight);

    list_ = place<QTreeWidget>(this, u"超级档案管理列表框", QRect(0, -1, 354, 153));
    list_->setHeaderLabels({kColumn});
    list_->setColumnWidth(0, 350);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double clicks on a tree arrive at its viewport, so the filter has to be installed there.
    list_->viewport()->installEventFilter(this);

    auto flat = [this](const char16_t *name, const QRect &r, const QString &text) {
        auto *b = place<QPushButton>(this, name, r, text);
        b->setFlat(true);
        return b;
    };
    auto *clearButton = flat(u"超级初始按钮", QRect(6, 161, 70, 24), kClear);
    link_ = place<LinkControl>(this, u"个人资料链接框", QRect(80, 160, 88, 24), seams_.shell);
    addButton_ = flat(u"超级加档案按钮", QRect(200, 161, 70, 24), kAdd);
    auto *cancelButton = flat(u"超级档案取消按钮", QRect(272, 161, 70, 24), kCancel);

    group_ = place<QGroupBox>(this, u"分组框1", QRect(8, 187, 336, 93));
    auto *group = group_;
    auto *indexLabel = place<QLabel>(group, u"标签1", QRect(19, 18, 39, 24), kIndexLabel);
    indexLabel->setStyleSheet(QStringLiteral("color: red;")); // the required field
    indexBox_ = place<QLineEdit>(group, u"编辑索引框", QRect(67, 18, 250, 24));
    auto *partLabel = place<QLabel>(group, u"标签4", QRect(19, 48, 47, 24), kPartLabel);
    // The label's font is shrunk only if the caption would not fit in the label's 47 pixels.
    partLabel->setFont(fittingFont(partLabel->font(), kPartLabel, partLabel->width()));
    partBox_ = place<QLineEdit>(group, u"编辑料号框", QRect(67, 57, 250, 24));

    group_->hide();
    connect(addButton_, &QPushButton::clicked, this, &PersonalListWindow::addEntry);
    connect(clearButton, &QPushButton::clicked, this, &PersonalListWindow::clearList);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // fill() appends rows without clearing any; here it runs once, on an empty tree.
    fill();
}

void PersonalListWindow::fill()
{
    QList<QTreeWidgetItem *> rows;
    for (const QString &text : file_.indexTexts())
        rows.append(new QTreeWidgetItem(QStringList{text}));
    list_->addTopLevelItems(rows);
}

void PersonalListWindow::setHeight(int height)
{
    setFixedSize(width(), height);
    // The sizes count the title bar, which here lies outside the window: without this the top
    // of the entry fields would peek out below the buttons while browsing.
    group_->setVisible(height == kEnteringHeight);
}

void PersonalListWindow::addEntry()
{
    // The button's caption holds the mode: the first click opens empty entry fields and changes
    // the caption to kSave, and the next click saves.
    if (addButton_->text() != kSave) {
        if (height() != kEnteringHeight)
            setHeight(kEnteringHeight);
        indexBox_->clear();
        partBox_->clear();
        addButton_->setText(kSave);
        return;
    }
    // Only the index text is required; the part number may be empty.
    if (indexBox_->text().isEmpty()) {
        seams_.dialogs->note(this, kIndexRequired);
        return;
    }
    new QTreeWidgetItem(list_, {indexBox_->text()});
    // The new item's row becomes the entry number in the file, so file entries follow the rows of
    // the view.
    const int k = list_->topLevelItemCount() - 1;
    file_.store(k, indexBox_->text(), partBox_->text());
    addButton_->setText(kAdd);
    setHeight(kBrowsingHeight);
}

void PersonalListWindow::openEntry()
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    const int row = selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
    const QString part = file_.partNumber(row);
    link_->setAddress(documentAddress(bases_.item, part, kPdf));
    link_->activate();
}

void PersonalListWindow::clearList()
{
    // Any answer other than Ok leaves the file untouched.
    if (seams_.dialogs->ask(this, kClearQuestion, kClearTitle) != platform::Answer::Ok)
        return;
    file_.clear();
    // The tree keeps its rows here; cleared() tells the owner that the file was emptied.
    emit cleared();
}

bool PersonalListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Let the view select the row under the pointer first.
        list_->viewport()->removeEventFilter(this);
        QCoreApplication::sendEvent(list_->viewport(), event);
        list_->viewport()->installEventFilter(this);
        openEntry();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PersonalListWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape closes the window; Escape with a modifier goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mivo
