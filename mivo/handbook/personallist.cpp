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

struct Texts {
    QString title = QStringLiteral("个人档案型号管理");
    QString column = QStringLiteral("档案资料");
    QString clear = QStringLiteral("清空设置");
    QString add = QStringLiteral("添加");
    QString save = QStringLiteral("保存");
    QString cancel = QStringLiteral("取消");
    QString indexLabel = QStringLiteral("索  引");
    QString partLabel = QStringLiteral("BOM料号");
    QString indexRequired = QStringLiteral("红色部分内容不能为空!");
    QString clearQuestion = QStringLiteral("是否决定清空配置表？");
    QString clearTitle = QStringLiteral("提示");
    QString countKey = QStringLiteral("记录数");
    QString indexKey = QStringLiteral("索引");
    QString partKey = QStringLiteral("主件料号");
    QString pdf = QStringLiteral(".pdf");
};

const Texts &texts()
{
    static const Texts t;
    return t;
}

// The count section's name ends in a blank that must stay: sections are matched as written.
// Writing has always left out empty lines at the end of the file.
constexpr platform::IniOptions kListFormat{.exactSectionNames = true, .dropTrailingEmptyLines = true};

platform::IniDocument loadList(const QString &path)
{
    platform::IniDocument doc(kListFormat);
    doc.load(path);
    return doc;
}

// The highest n below `limit` whose section "档案n" is present, or -1.
int lastEntryBelow(const platform::IniLookup &list, int limit)
{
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
    if (!platform::makePrivateFolder(dataFolder))
        return old;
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
    const int stored = qMax(0, platform::textToInt(list.value(countSection(), texts().countKey)));
    const int rows = lastEntryBelow(list, stored) + 1;
    QStringList out;
    out.reserve(rows);
    for (int n = 0; n < rows; ++n)
        out.append(list.value(entrySection(n), texts().indexKey));
    return out;
}

bool PersonalListFile::write(const QString &section, const QString &key, const QString &value)
{
    return platform::writeProfileString(path_, section, key, value, platform::IniQuote::AsNeeded, kListFormat);
}

int PersonalListFile::count() const
{
    return qMax(0, platform::textToInt(read(countSection(), texts().countKey)));
}

QString PersonalListFile::indexText(int n) const
{
    return read(entrySection(n), texts().indexKey);
}

QString PersonalListFile::partNumber(int n) const
{
    return read(entrySection(n), texts().partKey);
}

void PersonalListFile::store(int k, const QString &indexText, const QString &partNumber)
{
    write(entrySection(k), texts().indexKey, indexText);
    write(entrySection(k), texts().partKey, partNumber);
    write(countSection(), texts().countKey, QString::number(k + 1));
}

void PersonalListFile::clear()
{
    QFile::remove(path_);
    write(countSection(), texts().countKey, QStringLiteral("0"));
}

PersonalListWindow::PersonalListWindow(const platform::Seams &seams, const DocumentBases &bases,
                                       const QString &filePath)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      seams_(seams), bases_(bases), file_(filePath)
{
    const Texts &t = texts();
    setWindowTitle(t.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(356, kBrowsingHeight);

    list_ = place<QTreeWidget>(this, u"超级档案管理列表框", QRect(0, -1, 354, 153));
    list_->setHeaderLabels({t.column});
    list_->setColumnWidth(0, 350);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->viewport()->installEventFilter(this);

    auto flat = [this](const char16_t *name, const QRect &r, const QString &text) {
        auto *b = place<QPushButton>(this, name, r, text);
        b->setFlat(true);
        return b;
    };
    auto *clearButton = flat(u"超级初始按钮", QRect(6, 161, 70, 24), t.clear);
    link_ = place<LinkControl>(this, u"个人资料链接框", QRect(80, 160, 88, 24), seams_.shell);
    addButton_ = flat(u"超级加档案按钮", QRect(200, 161, 70, 24), t.add);
    auto *cancelButton = flat(u"超级档案取消按钮", QRect(272, 161, 70, 24), t.cancel);

    group_ = place<QGroupBox>(this, u"分组框1", QRect(8, 187, 336, 93));
    auto *group = group_;
    auto *indexLabel = place<QLabel>(group, u"标签1", QRect(19, 18, 39, 24), t.indexLabel);
    indexLabel->setStyleSheet(QStringLiteral("color: red;")); // the required field
    indexBox_ = place<QLineEdit>(group, u"编辑索引框", QRect(67, 18, 250, 24));
    auto *partLabel = place<QLabel>(group, u"标签4", QRect(19, 48, 47, 24), t.partLabel);
    partLabel->setFont(fittingFont(partLabel->font(), t.partLabel, partLabel->width()));
    partBox_ = place<QLineEdit>(group, u"编辑料号框", QRect(67, 57, 250, 24));

    group_->hide();
    connect(addButton_, &QPushButton::clicked, this, &PersonalListWindow::addEntry);
    connect(clearButton, &QPushButton::clicked, this, &PersonalListWindow::clearList);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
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
    const Texts &t = texts();
    if (addButton_->text() != t.save) {
        if (height() != kEnteringHeight)
            setHeight(kEnteringHeight);
        indexBox_->clear();
        partBox_->clear();
        addButton_->setText(t.save);
        return;
    }
    if (indexBox_->text().isEmpty()) {
        seams_.dialogs->note(this, t.indexRequired);
        return;
    }
    new QTreeWidgetItem(list_, {indexBox_->text()});
    const int k = list_->topLevelItemCount() - 1;
    file_.store(k, indexBox_->text(), partBox_->text());
    addButton_->setText(t.add);
    setHeight(kBrowsingHeight);
}

void PersonalListWindow::openEntry()
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    const int row = selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
    const QString part = file_.partNumber(row);
    link_->setAddress(documentAddress(bases_.item, part, texts().pdf));
    link_->activate();
}

void PersonalListWindow::clearList()
{
    const Texts &t = texts();
    if (seams_.dialogs->ask(this, t.clearQuestion, t.clearTitle) != platform::Answer::Ok)
        return;
    file_.clear();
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mivo
