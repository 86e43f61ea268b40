/*
 * Builds the document lookup window: four tab pages, each with an input (a typed code, or a common
 * part chosen from a list) and an OK button, drawn under a RowTabBar of two rows of two tabs.
 * Every query minimizes the window, turns its input into an address with documentAddress against
 * one of the three DocumentBases, and hands the address to the LinkControl, which opens it through
 * seams_.shell. The event filter clears a typed box when it gets the focus, and each query puts
 * the prompt back, so the prompt acts as placeholder text. The personal-list button only emits
 * personalListRequested; Escape closes the window, which deletes itself on close.
 */
#include "mivo/handbook/handbookwindow.h"

#include "mivo/frame/dragmove.h"
#include "mivo/frame/layout.h"
#include "mivo/frame/rowtabs.h"
#include "mivo/handbook/linkcontrol.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>

namespace mivo {

namespace {

const QString kTitle = QStringLiteral("查手窗口");
const QString kProductPage = QStringLiteral("]档  案[");
const QString kCommonPage = QStringLiteral("]通用件[");
const QString kExplodedPage = QStringLiteral("]爆炸图[");
const QString kStructurePage = QStringLiteral("]结构表[");
const QString kOk = QStringLiteral("确  定");
const QString kProductPrompt = QStringLiteral("请输入主件料号");
const QString kModelPrompt = QStringLiteral("请输入型号");
const QString kPersonal = QStringLiteral(" 个 人 配 置 ");
const QString kPdf = QStringLiteral(".pdf");
const QString kXls = QStringLiteral(".xls");

// Four captions on two rows of two tabs: one row would need scroll arrows.
constexpr int kTabsPerRow = 2;
constexpr int kTabRows = 2;

QRect onHandbookPage(int x, int y, int w, int h)
{
    // Positions are relative to a page that starts below two rows of tabs: pageTop(2) = 42.
    return onPage(x, y, w, h, RowTabBar::pageTop(kTabRows));
}

// A page holding one group box without caption at the common place.
QGroupBox *pageGroup(QTabWidget *tabs, const QString &caption, const char16_t *groupName)
{
    auto *page = new QWidget;
    // addTab makes the tab widget the page's owner.
    tabs->addTab(page, caption);
    return place<QGroupBox>(page, groupName, onHandbookPage(9, 43, 130, 80));
}

} // namespace

HandbookWindow::HandbookWindow(const platform::Seams &seams, const DocumentBases &bases, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      seams_(seams), bases_(bases)
{
    setWindowTitle(kTitle);
    setFixedSize(kSideWindowWidth, kSideWindowHeight);
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        setWindowIcon(owner->windowIcon());

    // The same rect goes to RowTabBar::install below, which splits it into the tab rows and the
    // pane.
    const QRect tabArea(-2, -2, kSideWindowWidth - 2, 178);
    tabs_ = place<QTabWidget>(this, u"查手选择夹", tabArea);

    // Page "档案": the box and "个人配置" sit on the page itself, the button in the group box.
    QGroupBox *productGroup = pageGroup(tabs_, kProductPage, u"分组档案框");
    // pageGroup put the group box directly on its page, so its parent is that page.
    QWidget *productPage = productGroup->parentWidget();
    auto *productOk = flatButton(productGroup, u"确定查询档案按钮", QRect(64, 50, 60, 22), kOk);
    productBox_ = place<QLineEdit>(productPage, u"档案查询框", onHandbookPage(14, 61, 120, 25), kProductPrompt);
    auto *personal = flatButton(productPage, u"超级档案配置按钮", onHandbookPage(9, 137, 130, 30), kPersonal);

    QGroupBox *commonGroup = pageGroup(tabs_, kCommonPage, u"分组通用件框");
    commonList_ = place<QComboBox>(commonGroup, u"通用件列表框", QRect(5, 21, 120, 25));
    for (const CommonPart &part : commonParts())
        commonList_->addItem(part.listText);
    // With no row chosen, OK opens nothing, because queryCommonPart returns on a negative row.
    commonList_->setCurrentIndex(-1);
    {
        // The longest text ("软管连接头密封圈") is to fit the closed list too.
        QString longest;
        for (const CommonPart &part : commonParts())
            longest = part.listText.size() > longest.size() ? part.listText : longest;
        QStyleOptionComboBox option;
        option.initFrom(commonList_);
        // The room is the edit field of the closed box under the current style, that is the box's
        // width minus its arrow and frame.
        const QRect room = commonList_->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                QStyle::SC_ComboBoxEditField, commonList_);
        commonList_->setFont(fittingFont(commonList_->font(), longest, room.width()));
    }
    auto *commonOk = flatButton(commonGroup, u"确定查询通用件按钮", QRect(64, 50, 60, 22), kOk);

    QGroupBox *explodedGroup = pageGroup(tabs_, kExplodedPage, u"分组爆炸框");
    explodedBox_ = place<QLineEdit>(explodedGroup, u"爆炸框", QRect(5, 18, 120, 25), kModelPrompt);
    auto *explodedOk = flatButton(explodedGroup, u"确定查询爆炸按钮", QRect(64, 50, 60, 22), kOk);

    QGroupBox *structureGroup = pageGroup(tabs_, kStructurePage, u"分组结构框");
    structureBox_ = place<QLineEdit>(structureGroup, u"结构数据框", QRect(5, 18, 120, 25), kModelPrompt);
    auto *structureOk = flatButton(structureGroup, u"确定查询结构按钮", QRect(64, 50, 60, 22), kOk);

    // Must come after all four addTab calls: the bar's height is computed once, from the tab count
    // at this point.
    RowTabBar::install(tabs_, tabArea, kTabsPerRow);

    // The link sits just below the tab area, which ends at y = 176.
    link_ = place<LinkControl>(this, u"资料链接框", QRect(24, 176, 72, 32), seams_.shell);

    // Each box shows its prompt until it gets the focus, which empties it.
    for (QLineEdit *box : {productBox_, explodedBox_, structureBox_})
        box->installEventFilter(this);
    // The box overlaps the group box; keep it above so it can be clicked.
    productBox_->raise();

    // Enter in a box does what its "确  定" does.
    connect(productOk, &QPushButton::clicked, this, &HandbookWindow::queryProductFile);
    connect(productBox_, &QLineEdit::returnPressed, this, &HandbookWindow::queryProductFile);
    connect(explodedOk, &QPushButton::clicked, this, &HandbookWindow::queryExplodedView);
    connect(explodedBox_, &QLineEdit::returnPressed, this, &HandbookWindow::queryExplodedView);
    connect(structureOk, &QPushButton::clicked, this, &HandbookWindow::queryStructure);
    connect(structureBox_, &QLineEdit::returnPressed, this, &HandbookWindow::queryStructure);
    connect(commonOk, &QPushButton::clicked, this, &HandbookWindow::queryCommonPart);
    connect(personal, &QPushButton::clicked, this, &HandbookWindow::personalListRequested);

    DragMove::install(this);
}

bool HandbookWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every focus-in clears the box, so text typed earlier and left in a box is lost when the box
    // is entered again.
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            box->clear();
    }
    // The base handler decides, so the focus event still reaches the box.
    return QWidget::eventFilter(watched, event);
}

void HandbookWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HandbookWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void HandbookWindow::openAddress(const QUrl &address)
{
    // The address has to be set before activate(), which acts on the address the control holds.
    link_->setAddress(address);
    link_->activate();
}

void HandbookWindow::queryTyped(QLineEdit *box, const QString &base, const QString &extension, const QString &prompt)
{
    // The typed text is read before the prompt replaces it; restoring the prompt sends no focus
    // event, so the box is cleared again only when it is next focused.
    showMinimized();
    openAddress(documentAddress(base, box->text(), extension));
    box->setText(prompt);
}

void HandbookWindow::queryProductFile()
{
    queryTyped(productBox_, bases_.item, kPdf, kProductPrompt);
}

void HandbookWindow::queryExplodedView()
{
    queryTyped(explodedBox_, bases_.exploded, kXls, kModelPrompt);
}

void HandbookWindow::queryStructure()
{
    queryTyped(structureBox_, bases_.structure, kXls, kModelPrompt);
}

void HandbookWindow::queryCommonPart()
{
    showMinimized();
    const int row = commonList_->currentIndex();
    // The range check also keeps the std::array index below in bounds.
    if (row < 0 || row >= kCommonPartCount)
        return;
    // The extension is empty because each file name in the table already ends in one.
    openAddress(documentAddress(bases_.item, commonParts()[std::size_t(row)].fileName, {}));
}

} // namespace mivo
