/*
 * Builds the main window: a tool strip over an eleven-page tab control. The pages hold the
 * overview map, five zone maps (A to E), the query page, the order list, the forecast page, the
 * settings page and an untitled welcome page. Each bin appears twice, as a zone tile and as a mini
 * tile on the overview, and both are kept in hashes by bin code so that colouring and outlining
 * reach both. Order and maintenance work is handed to OrderCommands and MaintenancePanel, which
 * receive the window's widgets and callbacks. For that reason the constructor builds the pages and
 * menus before it creates them.
 */
#include "binview/shell/mainwindow.h"

#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "binview/map/overview.h"
#include "binview/orders/orderlabels.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/bintile.h"
#include "binview/shell/shellhost.h"
#include "binview/shell/zonetextbox.h"
#include "platform/datebox.h"
#include "platform/dates.h"
#include "platform/seams.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Resources compiled into a static library are registered by hand.
static void initBinviewResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a free static function that
    // the constructor calls.
    Q_INIT_RESOURCE(binview);
}

namespace binview {

namespace {

const QString kTitle = QStringLiteral("仓库库位管理系统   Brenmark出品 官方网站 http://www.brenmark.com");
// These are the eleven tab titles in page order; showPage uses a Page value directly as an index
// into them, and the empty last title belongs to the welcome page, which gets an icon instead.
const QStringList kPageTitles = {QStringLiteral("仓库总图"),
                                 QStringLiteral("A"),
                                 QStringLiteral("B"),
                                 QStringLiteral("C"),
                                 QStringLiteral("D"),
                                 QStringLiteral("E"),
                                 QStringLiteral("订单查询"),
                                 QStringLiteral("订单汇总"),
                                 QStringLiteral("短期预警"),
                                 QStringLiteral("系统设置"),
                                 QString()};
const QString kTodayCaption = QStringLiteral("今日日期");
// %1 receives the shown day as text while the today box holds a day other than the clock's.
const QString kLookAhead = QStringLiteral("正在查看 %1 的库位图");

// The label draws no background and lets mouse events through, so it can lie over a tile as its
// caption without taking the tile's clicks.
QLabel *transparentLabel(const QString &name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A plain container at a fixed place and size; the tiles inside it are placed relative to its
// top-left corner.
QWidget *pictureBox(const QPoint &pos, const QSize &size, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setGeometry(QRect(pos, size));
    return box;
}

} // namespace

MainWindow::MainWindow(ShellHost &app, const MainWindowParts &parts, QWidget *parent) : QMainWindow(parent), app_(app)
{
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(kTitle);
    initBinviewResources();
    setWindowIcon(QIcon(QStringLiteral(":/binview/icons/binview.png")));
    // Closing the window does not delete it, so its widgets and the objects built on them stay
    // alive.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolStrip_ = new QWidget(central);
    toolStrip_->setObjectName(QStringLiteral("工具条区"));
    toolStrip_->setFixedHeight(kStripHeight);
    layout->addWidget(toolStrip_);
    toolBar_ = new QToolBar(toolStrip_);

    // The tab control fills the window below the strip.
    tabs_ = new QTabWidget(central);
    tabs_->setObjectName(QStringLiteral("选择夹"));
    layout->addWidget(tabs_, 1);
    // Pages are numbered by position, so each page's object name ends in its index, 0 to 10.
    for (const QString &title : kPageTitles) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("选择夹页%1").arg(pages_.size()));
        tabs_->addTab(page, title);
        pages_.append(page);
    }

    // The welcome page has no title; its header shows the program's icon rather than an empty tab.
    tabs_->setTabIcon(10, windowIcon());
    tabs_->setTabToolTip(10, QStringLiteral("关于"));

    // The page builders run before buildMenus and before the command objects below, because those
    // read orderList_, orderView_, listNote_, todayGroup_, todayInfo_ and the menu actions.
    buildOverviewPage(pages_[0]);
    buildZonePages();
    buildQueryPage(pages_[6]);
    buildOrderListPage(pages_[7]);
    buildForecastPage(pages_[8]);
    buildWelcomePage(pages_[10]);
    buildMenus();
    navigation_ = parts.navigation(*this);

    OrderControls orders;
    orders.window = this;
    orders.tabs = tabs_;
    orders.balloonPage = pages_[1];
    orders.list = orderList_;
    orders.listView = orderView_;
    orders.listNote = listNote_;
    // Today comes through a callback, so the commands always read the box's current day together
    // with the time of opening.
    orders.today = [this] { return todayValue(); };
    orders.outlineBins = [this](const QStringList &codes) { setOutlinedBins(codes); };
    // binActions_ and listActions_ are handed over only after buildMenus has filled them.
    orderCommands_ = new OrderCommands(app_, std::move(orders), binActions_, listActions_, this);

    MaintenanceControls maintenance;
    maintenance.window = this;
    maintenance.tabs = tabs_;
    maintenance.todayGroup = todayGroup_;
    maintenance.todayLabel = todayInfo_;
    maintenance.today = [this] { return todayValue(); };
    // This is the page transform for the maintenance panel: a left shift of half the applied extra
    // width, rounded, followed by the scale. For example, scale 1.5 with appliedExtra_ 101 gives a
    // shift of 51 (std::round(50.5)) and 1.5-times scaling.
    maintenance.pageScale = [this] {
        QTransform t;
        t.translate(std::round(appliedExtra_ * 0.5), 0);
        t.scale(scale_, scale_);
        return t;
    };
    maintenancePanel_ = new MaintenancePanel(app_, std::move(maintenance), this);
    // This runs after the navigation and both command objects are built, so every action already
    // created under the window is connected; an action made later is not.
    endHighlightsOnEveryCommand();
    // Scans land in the field on the tool strip, before the window buttons, from anywhere in the
    // window; the corner beside the tab headers stays free for the look-ahead line.
    scanField_ = parts.scanField(*this);
    // The geometry is in design-size pixels, like the window's other fixed places.
    scanField_->setGeometry(566, 13, 96, 25);
    // raise stacks the field above its siblings so that nothing built earlier covers it.
    scanField_->raise();
    setUpScaling();
}

MainWindow::~MainWindow() = default;

void MainWindow::showPage(Page page)
{
    tabs_->setCurrentIndex(static_cast<int>(page));
}

void MainWindow::showStatus(const QString &text)
{
    // The status line, its fade and its timer are built on the first call and reused by later
    // ones.
    if (!statusLine_) {
        statusLine_ = new QLabel(centralWidget());
        statusLine_->setObjectName(QStringLiteral("状态提示"));
        statusLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
        statusLine_->setStyleSheet(QStringLiteral("QLabel { background: #fff8d0; color: #303030; border: 1px solid "
                                                  "#c8b060; border-radius: 4px; padding: 3px 10px; }"));
        auto *opacity = new QGraphicsOpacityEffect(statusLine_);
        statusLine_->setGraphicsEffect(opacity);
        // The animation takes the opacity effect from 1 to 0 over 1.2 seconds and hides the line
        // when it finishes.
        statusFade_ = new QPropertyAnimation(opacity, "opacity", statusLine_);
        statusFade_->setDuration(1200);
        statusFade_->setStartValue(1.0);
        statusFade_->setEndValue(0.0);
        connect(statusFade_, &QPropertyAnimation::finished, statusLine_, &QWidget::hide);
        statusTimer_ = new QTimer(statusLine_);
        statusTimer_->setSingleShot(true);
        connect(statusTimer_, &QTimer::timeout, statusFade_, [this] { statusFade_->start(); });
    }
    // A new message stops any running fade and restores full opacity, so text shown mid-fade
    // appears at full strength and gets a fresh four seconds.
    statusFade_->stop();
    static_cast<QGraphicsOpacityEffect *>(statusLine_->graphicsEffect())->setOpacity(1.0);
    statusLine_->setText(text);
    statusLine_->adjustSize();
    // Bottom left over the page, clear of the tab bar and the window buttons.
    statusLine_->move(12, centralWidget()->height() - statusLine_->height() - 8);
    statusLine_->show();
    statusLine_->raise();
    // The line stays fully visible for 4 seconds before the 1.2-second fade begins.
    statusTimer_->start(4000);
}

void MainWindow::centreOnScreen()
{
    // Before the window is on a screen, the primary screen is used; with no screen at all the
    // window stays where it is.
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // Before the first show the frame is not known yet: allow for a title bar.
    const QMargins frame =
        isVisible()
            ? QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                       frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom())
            : QMargins(1, 30, 1, 1);
    // Centring uses the outer size, and negative slack is clamped to zero so an oversized window
    // keeps its top-left on the free area. For example, a hidden 772x609 window on a free area of
    // 1920x1040 at 0,0 has an outer size of 774x640, which gives x 573 and y 200, so the window
    // moves to 574,230.
    const QSize outer = size().grownBy(frame);
    const int x = free.left() + std::max(0, (free.width() - outer.width()) / 2);
    const int y = free.top() + std::max(0, (free.height() - outer.height()) / 2);
    move(x + frame.left(), y + frame.top());
}

void MainWindow::buildOverviewPage(QWidget *page)
{
    QHash<QString, QWidget *> boxes; // the D and E1-E8 groups share one box
    for (const TileGroup &group : tileGroups()) {
        // Groups are keyed by their overview position as text, so a later group at the same
        // position lays its tiles into the earlier group's box.
        const QString key = QStringLiteral("%1,%2").arg(group.overviewPos.x()).arg(group.overviewPos.y());
        QWidget *box = boxes.value(key);
        if (!box) {
            box = pictureBox(group.overviewPos, group.overviewBox, page);
            boxes.insert(key, box);
        }
        int x = 0;
        // Tiles start at the group's vertical offset inside the box, which lets groups that share
        // a box sit one under another.
        int y = group.overviewOffsetY;
        for (const QString &code : group.bins) {
            // Every code in a group must be known to findBin, because the result is used without a
            // check.
            const QSize size = findBin(code)->size;
            auto *tile = new BinTile(code, false, box);
            tile->setObjectName(miniTileName(code));
            tile->setGeometry(QRect(QPoint(x, y), size));
            // The mini caption's object name ends in 'z' so it differs from the zone caption that
            // buildZonePages makes for the same code.
            auto *caption = transparentLabel(QStringLiteral("标签") + code + u'z', code, tile->geometry(), box);
            caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            tile->setCaption(caption);
            miniTiles_.insert(code, tile);
            // A column group stacks its tiles downward by each tile's height; any other group runs
            // them rightward by width. For example, widths of 30 and 40 put the third tile at x
            // 70.
            if (group.column)
                y += size.height();
            else
                x += size.width();
        }
    }

    auto *dateCaption = new QLabel(QStringLiteral("今日日期："), page);
    dateCaption->setGeometry(662, 20, 100, 18);
    // The time of opening is kept apart from the date box, so todayValue can join the chosen day
    // to that time.
    const QDateTime now = app_.seams().clock->now();
    todayTime_ = now.time();
    auto *todayBox = new platform::DateBox(now.date(), page, QStringLiteral("yyyy-MM-dd"));
    // Text in the box that is not a date is reported through a dialog captioned with today's date.
    todayBox->sayWhenNotADate(*app_.seams().dialogs, kTodayCaption);
    todayBox_ = todayBox;
    todayBox_->setObjectName(QStringLiteral("日期框今日"));
    todayBox_->setGeometry(662, 40, 100, 24);
    // This must come after todayBox_ is set, because the line connects to the box's date changes.
    buildLookAheadLine();

    auto *group = new QGroupBox(QStringLiteral("库位总览"), page);
    group->setObjectName(QStringLiteral("分组框库位总览"));
    group->setGeometry(16, 225, 290, 280);
    usageLabel_ = transparentLabel(QStringLiteral("透明标签库位总览信息"), QStringLiteral("库位信息"),
                                   QRect(8, 18, 264, 72), group);
    usageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("库位使用率"));
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->legend()->setAlignment(Qt::AlignBottom);
    pie_ = new QPieSeries(chart);
    pie_->append(QStringLiteral("已用库位"), 0);
    pie_->append(QStringLiteral("剩余库位"), 0);
    pie_->slices().at(0)->setColor(QColor(220, 60, 60));
    pie_->slices().at(1)->setColor(QColor(60, 170, 90));
    chart->addSeries(pie_);
    // The chart goes into its view once the view has its size: a view sizes its chart at once,
    // and a chart laid out in a widget's first small size shortens every text to fit, then
    // does it all again at the real size.
    auto *view = new QChartView(group);
    view->setObjectName(QStringLiteral("饼形图"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setGeometry(8, 92, 264, 168);
    view->setChart(chart);
}

void MainWindow::buildLookAheadLine()
{
    // While the today box shows another day, the colours (and what clearing and backups take as
    // today) follow that day: a line beside the tab headers says so on every page.
    lookAheadLine_ = new QLabel(tabs_);
    lookAheadLine_->setObjectName(QStringLiteral("标签查看日期"));
    QFont bold = lookAheadLine_->font();
    bold.setBold(true);
    lookAheadLine_->setFont(bold);
    // Filling the background lets the palette's Window colour show behind the text.
    lookAheadLine_->setAutoFillBackground(true);
    lookAheadLine_->setContentsMargins(10, 3, 10, 3);
    QPalette palette = lookAheadLine_->palette();
    palette.setColor(QPalette::Window, QColor(0xc0, 0x40, 0x00));
    palette.setColor(QPalette::WindowText, Qt::white);
    lookAheadLine_->setPalette(palette);
    // As the corner widget, the line sits at the top right of the tab bar whatever page is
    // current.
    tabs_->setCornerWidget(lookAheadLine_, Qt::TopRightCorner);
    connect(todayBox_, &QDateEdit::dateChanged, this, &MainWindow::updateLookAheadLine);
    // The calendar moves on at midnight while the box keeps its day.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::updateLookAheadLine);
    // Checking once a minute makes the line appear within a minute of midnight while the box still
    // holds the old day.
    timer->start(60 * 1000);
    updateLookAheadLine();
}

void MainWindow::updateLookAheadLine()
{
    const QDate shown = todayBox_->date();
    // The line shows only while the box's date differs from the clock's date, whether earlier or
    // later.
    const bool otherDay = shown != app_.seams().clock->now().date();
    lookAheadLine_->setText(
        otherDay ? kLookAhead.arg(platform::dateToText(platform::dateFromDateTime(shown.startOfDay()))) : QString());
    lookAheadLine_->setVisible(otherDay);
}

void MainWindow::buildZonePages()
{
    for (const TileGroup &group : tileGroups()) {
        // Each group gets its own box on its zone page, unlike the shared boxes on the overview.
        QWidget *box = pictureBox(group.zonePos, group.zoneBox, pages_[group.zonePage]);
        int x = 0;
        int y = 0;
        for (const QString &code : group.bins) {
            const QSize size = findBin(code)->size;
            auto *tile = new BinTile(code, true, box);
            tile->setObjectName(zoneTileName(code));
            tile->setGeometry(QRect(QPoint(x, y), size));
            auto *caption = transparentLabel(QStringLiteral("标签") + code, code, tile->geometry(), box);
            caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            tile->setCaption(caption);
            // Only zone tiles open the bin menu on a right click; the mini tiles on the overview
            // have no such connection.
            connect(tile, &BinTile::rightClicked, this, &MainWindow::onTileRightClicked);
            zoneTiles_.insert(code, tile);
            if (group.column)
                y += size.height();
            else
                x += size.width();
        }
    }
    // One text box is made per zone, on pages 1 to 5, and stored by zone number 0 to 4 for
    // setZoneText and zoneText.
    for (int z = 0; z < 5; ++z) {
        const QChar letter = kZoneLetters[z];
        auto *group = new QGroupBox(QStringLiteral("库位总览"), pages_[z + 1]);
        group->setObjectName(QStringLiteral("分组框") + letter);
        group->setGeometry(8, 350, 750, 140);
        auto *text = new ZoneTextBox(group);
        text->setObjectName(QStringLiteral("编辑框") + letter + u'Q');
        text->setGeometry(7, 18, 736, 117);
        zoneTexts_[static_cast<size_t>(z)] = text;
    }
}

void MainWindow::buildQueryPage(QWidget *page)
{
    // The query view's data source and provider have no window of their own.
    auto *source = new QObject(page);
    source->setObjectName(QStringLiteral("数据源查询"));
    auto *provider = new QObject(page);
    provider->setObjectName(QStringLiteral("数据库提供者查询"));

    auto *refresh = new QPushButton(QStringLiteral("刷新显示"), page);
    refresh->setObjectName(QStringLiteral("按钮刷新"));
    refresh->setGeometry(16, 16, 120, 32);
    // The button asks the host to refresh the map; the two objects above carry nothing but their
    // names.
    connect(refresh, &QPushButton::clicked, this, [this] { app_.mapRefresh(); });
}

void MainWindow::buildOrderListPage(QWidget *page)
{
    // The model's parent is the window, not the page, though only this page's view shows it.
    orderList_ = new OrderListModel(this);
    orderView_ = new QTableView(page);
    orderView_->setObjectName(QStringLiteral("超级列表框1"));
    // A line under the list says when it shows only a query's result.
    orderView_->setGeometry(15, 6, 736, 481);
    listNote_ = new QLabel(page);
    listNote_->setObjectName(QStringLiteral("标签列表说明"));
    listNote_->setGeometry(15, 489, 736, 20);
    // Its colour through the palette: a style sheet would have the window build a style of its
    // own while it is made.
    QPalette notePalette = listNote_->palette();
    notePalette.setColor(QPalette::WindowText, QColor(0xb0, 0x40, 0x00));
    listNote_->setPalette(notePalette);
    orderView_->setModel(orderList_);
    orderView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    orderView_->setSelectionMode(QAbstractItemView::SingleSelection);
    orderView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    orderView_->setWordWrap(false);
    orderView_->verticalHeader()->hide();
    orderView_->verticalHeader()->setDefaultSectionSize(22);
    orderView_->horizontalHeader()->setHighlightSections(false);
    // Columns 0 to 6 take their widths in order from columnWidths.
    for (int c = 0; c < 7; ++c)
        orderView_->setColumnWidth(c, OrderListModel::columnWidths()[static_cast<size_t>(c)]);
    // With a custom policy, a right click emits its position in viewport coordinates, which
    // showListMenu maps to the screen.
    orderView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(orderView_, &QWidget::customContextMenuRequested, this, &MainWindow::showListMenu);
}

void MainWindow::buildForecastPage(QWidget *page)
{
    // Only the group and its label are built here; both are handed to MaintenancePanel, and
    // setTodayInfo replaces the label's text.
    todayGroup_ = new QGroupBox(QStringLiteral("今日信息"), page);
    todayGroup_->setObjectName(QStringLiteral("分组框今日信息"));
    todayGroup_->setGeometry(8, 8, 376, 90);
    todayInfo_ = transparentLabel(QStringLiteral("透明标签今日信息"), QStringLiteral("今日信息"), QRect(8, 20, 360, 64),
                                  todayGroup_);
    todayInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MainWindow::buildWelcomePage(QWidget *page)
{
    auto *canvas = new QWidget(page);
    canvas->setObjectName(QStringLiteral("画板"));
    canvas->setGeometry(2, 8, 767, 509);
    auto *welcome =
        transparentLabel(QStringLiteral("透明标签170"), QStringLiteral("欢迎使用 《成品仓库库位管理 测试版》"),
                         QRect(16, 21, 720, 48), page);
    QFont big = welcome->font();
    big.setPointSize(18);
    big.setBold(true);
    welcome->setFont(big);
    welcome->setAlignment(Qt::AlignCenter);
    creditsButton_ = new QPushButton(QStringLiteral("Brenmark 成品仓库项目组 出品\n点击进入留言板"), canvas);
    creditsButton_->setObjectName(QStringLiteral("超级按钮1"));
    creditsButton_->setGeometry(123, 74, 520, 104);
    QLabel *features = transparentLabel(
        QStringLiteral("透明标签171"),
        QStringLiteral("[将成品仓库单元化.可视化.预警化管理]\r\n\r\n入库原则:\r\n先排计划预设,\r\n再拉成品入库.\r\n\r\n"
                       "特色:\r\n1 单元化管理;\r\n2 自动根据出货日期进行颜色更改;\r\n3 入库:点击鼠标即可完成操作;\r\n"
                       "  出库:表格操作订单号即可完成删除订单;\r\n4 可以对任何一天进行备份及历史库位图查看;\r\n"
                       "5 可以直接将库位图进行打印.\r\n\r\n\r\n\r\n"),
        QRect(220, 189, 328, 192), page);
    features->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Thirteen lines in 192 pixels: a font small enough that none is cut off.
    QFont small = features->font();
    small.setPixelSize(11);
    features->setFont(small);
}

void MainWindow::buildMenus()
{
    binMenu_ = new QMenu(QStringLiteral("库位右键"), this);
    binMenu_->setObjectName(QStringLiteral("库位右键"));
    // A first line that cannot be chosen names the bin the menu is for.
    binMenuTitle_ = binMenu_->addAction(QString());
    binMenuTitle_->setEnabled(false);
    binMenu_->addSeparator();
    // The menu actions are stored in binActions_ for OrderCommands to connect; this window handles
    // none of them itself.
    binActions_.details = binMenu_->addAction(QStringLiteral("查看详情"));
    binMenu_->addSeparator();
    QMenu *add = binMenu_->addMenu(QStringLiteral("加入订单"));
    binActions_.single = add->addAction(QStringLiteral("单一库位"));
    QMenu *batch = add->addMenu(QStringLiteral("批量库位"));
    binActions_.batchSetUp = batch->addAction(QStringLiteral("订单设置"));
    binActions_.other = add->addAction(QStringLiteral("其他库位"));
    binMenu_->addSeparator();
    binActions_.batchAdd = binMenu_->addAction(QStringLiteral("批量加入(&J)"));
    binActions_.batchEnd = binMenu_->addAction(QStringLiteral("结束批量加"));
    binMenu_->addSeparator();
    binActions_.findFree = binMenu_->addAction(QStringLiteral("查找空库位"));

    listMenu_ = new QMenu(QStringLiteral("数据右键"), this);
    listMenu_->setObjectName(QStringLiteral("数据右键"));
    listActions_.details = listMenu_->addAction(QStringLiteral("订单明细"));
    listMenu_->addSeparator();
    QMenu *query = listMenu_->addMenu(QStringLiteral("查询"));
    // Each query action is stored at its QueryKind's index, so the command side finds an action by
    // its kind.
    auto queryAction = [query, this](QueryKind kind, const QString &text) {
        listActions_.queries[static_cast<size_t>(kind)] = query->addAction(text);
    };
    queryAction(QueryKind::OrderNo, QStringLiteral("按订单查询(&D)"));
    queryAction(QueryKind::Zone, QStringLiteral("按区域查询(&Q)"));
    queryAction(QueryKind::Model, QStringLiteral("按型号查询(&X)"));
    queryAction(QueryKind::Quantity, QStringLiteral("按数量查询(&S)"));
    query->addSeparator();
    queryAction(QueryKind::SharedBin, QStringLiteral("查询合库信息(&H)"));
    listMenu_->addSeparator();
    listActions_.clearBin = listMenu_->addAction(QStringLiteral("清空该库位"));
    listMenu_->addSeparator();
    // Showing all orders is the only list action handled here; the rest go to OrderCommands
    // through listActions_.
    QAction *all = listMenu_->addAction(QStringLiteral("显示全部"));
    connect(all, &QAction::triggered, this, &MainWindow::showAll);
    listMenu_->addSeparator();
    listActions_.exportXlsx = listMenu_->addAction(QStringLiteral("导出Excel"));
    listActions_.exportCsv = listMenu_->addAction(QStringLiteral("导出CSV"));
    listActions_.print = listMenu_->addAction(QStringLiteral("打印订单"));
    listActions_.label = listMenu_->addAction(kOrderLabelText);
}

void MainWindow::endHighlightsOnEveryCommand()
{
    // Outlined bins (the free bins found, a query's hits) show until the next command.
    for (QAction *action : findChildren<QAction *>())
        connect(action, &QAction::triggered, orderCommands_, &OrderCommands::commandDone);
}

void MainWindow::setOutlinedBins(const QStringList &codes)
{
    // Every zone tile is visited, so tiles not in codes lose their outline, and each tile's mini
    // twin follows it. Codes not on the map have no effect, and duplicate codes collapse into one
    // entry in the set.
    const QSet<QString> outlined(codes.begin(), codes.end());
    for (auto it = zoneTiles_.cbegin(); it != zoneTiles_.cend(); ++it) {
        it.value()->setOutlined(outlined.contains(it.key()));
        if (BinTile *mini = miniTiles_.value(it.key()))
            mini->setOutlined(outlined.contains(it.key()));
    }
}

void MainWindow::onTileRightClicked(const QString &tag)
{
    // The clicked bin becomes the session's current bin before the menu opens, so whichever action
    // is chosen works on that bin.
    orderCommands_->session().currentBin = tag;
    // The disabled first line names the bin, for example "库位 A12" for a bin with code A12.
    binMenuTitle_->setText(QStringLiteral("库位 ") + tag);
    binMenu_->popup(QCursor::pos());
}

void MainWindow::showListMenu(const QPoint &pos)
{
    listMenu_->popup(orderView_->viewport()->mapToGlobal(pos));
}

void MainWindow::showAll()
{
    // The list is emptied and its note cleared before the host refills it with every order, so
    // listFiltered turns false.
    clearOrderList();
    app_.orderListFill();
}

void MainWindow::clearOrderList()
{
    orderList_->clear();
    setListNote({});
}

void MainWindow::setListNote(const QString &text)
{
    listNote_->setText(text);
}

bool MainWindow::listFiltered() const
{
    // The list counts as filtered exactly while its note has text, so setting an empty note is
    // what marks the list as unfiltered.
    return !listNote_->text().isEmpty();
}

void MainWindow::setBinColour(const QString &code, PackedColour colour)
{
    // Both copies of the bin are coloured, and a code with no tile is ignored.
    if (BinTile *t = zoneTiles_.value(code))
        t->setColour(colour);
    if (BinTile *t = miniTiles_.value(code))
        t->setColour(colour);
}

QDateTime MainWindow::todayValue() const
{
    // This gives the box's day with the time of opening: a window opened at 08:15 whose box is
    // moved to the 3rd gives 08:15 on the 3rd.
    return QDateTime(todayBox_->date(), todayTime_);
}

void MainWindow::showUsage(const OverviewStats &stats)
{
    usageLabel_->setText(stats.label);
    // free can go negative: with a capacity of 500 and 520 used it is -20, so the slice is drawn
    // at 0 while its label reads -20.
    const int free = kCapacity - stats.used;
    QPieSlice *used = pie_->slices().at(0);
    QPieSlice *rest = pie_->slices().at(1);
    used->setValue(stats.used);
    // A negative free share (more orders than units) cannot be drawn; its label keeps the number.
    rest->setValue(std::max(free, 0));
    used->setLabel(QStringLiteral("已用库位 %1库位").arg(stats.used));
    rest->setLabel(QStringLiteral("剩余库位 %1库位").arg(free));
    // Each slice keeps its unclamped count in the "units" property for code that reads the series.
    used->setProperty("units", stats.used);
    rest->setProperty("units", free);
}

void MainWindow::setTodayInfo(const QString &text)
{
    todayInfo_->setText(text);
}

void MainWindow::setZoneText(int zone, qsizetype length, std::function<QString(qsizetype, qsizetype)> part)
{
    // at throws std::out_of_range for a zone outside 0 to 4; the box receives the total length and
    // a function that makes the part from a given start and count.
    zoneTexts_.at(static_cast<size_t>(zone))->setZoneSource(length, std::move(part));
}

QString MainWindow::zoneText(int zone) const
{
    return zoneTexts_.at(static_cast<size_t>(zone))->zoneText();
}

int MainWindow::selectedRow() const
{
    const QModelIndexList rows = orderView_->selectionModel()->selectedRows();
    // The view allows single selection only, so at most one row is selected; its number is
    // returned, or -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace binview
