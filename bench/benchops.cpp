#include "bench/benchops.h"

#include "bench/benchstore.h"
#include "bench/benchsupport.h"
#include "binview/map/orderstore.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/orders/orderlist.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "binview/users/loginwindow.h"
#include "platform/codepagecheck.h"
#include "platform/singleinstance.h"
#include "platform/testing/fakeseams.h"
#include "platform/translations.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QWindow>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace binview;

namespace bench {

namespace {

// The offscreen platform's notice on every window raised is no news; everything else is told.
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text != QLatin1String("This plugin does not support raise()") && previousHandler)
        previousHandler(type, context, text);
}

void quiet()
{
    previousHandler = qInstallMessageHandler(quietHandler);
}

// Until the window is on the screen (the X server has exposed it) and what follows has been
// painted; a window that never shows ends the run (in minutes: under valgrind it is slow).
void waitShown(QWidget *w)
{
    const qint64 deadline = monotonicNs() + qint64(300) * 1000000000;
    while (!(w->windowHandle() && w->windowHandle()->isExposed())) {
        if (monotonicNs() > deadline)
            qFatal("bench: the window was never shown");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    settle();
}

// The time and CPU so far, and out: the child ends at once (nothing after the window counts).
[[noreturn]] void reportShownAndExit()
{
    report("T", {double(monotonicNs())});
    report("C", {cpuMs()});
    std::fflush(stdout);
    std::_Exit(0);
}

LoginWindow *shownLogin()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible())
            return login;
    }
    qFatal("bench: no login window");
}

// The administrator logs in; the main window shown.
MainWindow *logIn(Application &app)
{
    LoginWindow *login = shownLogin();
    login->findChild<QComboBox *>(QStringLiteral("用户组合框"))->setCurrentText(QStringLiteral("Velqa"));
    login->findChild<QLineEdit *>(QStringLiteral("口令编辑框"))->setText(QStringLiteral("123456"));
    login->findChild<QPushButton *>(QStringLiteral("登录按钮"))->click();
    MainWindow *w = app.mainWindow();
    if (!w || !w->isVisible())
        qFatal("bench: the main window did not open");
    waitShown(w);
    return w;
}

QAction *namedAction(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions) {
        if (a->text() == text)
            return a;
    }
    qFatal("bench: no command %s", qPrintable(text));
}

// The record written back by another connection, as another clerk would; the program takes it
// in (untimed) before the next run.
void putBack(Application &app, const OrderRecord &r)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(app.storePath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("bench: cannot open the store");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"库位数据\" (\"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", "
                       "\"出货日期\", \"备注\") VALUES (?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const QByteArray texts[] = {r.orderNo.toUtf8(), r.bin.toUtf8(), r.model.toUtf8(), r.remarks.toUtf8()};
    for (int i : {0, 1, 2})
        sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, r.quantity);
    sqlite3_bind_double(st, 5, r.dateIn);
    sqlite3_bind_double(st, 6, r.shipDate);
    sqlite3_bind_text(st, 7, texts[3].constData(), int(texts[3].size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    if (!ok)
        qFatal("bench: cannot put a record back");
    app.fullRefresh();
    settle();
}

class Commands {
public:
    Commands(Application &app, MainWindow *w, platform::testing::FakeSeams &fakes) : app_(app), w_(w), fakes_(fakes) {}

    void run()
    {
        Navigation *nav = w_->navigation();
        nav->zone(Page::ZoneB);
        settle();
        Page page = Page::ZoneB;
        // The shortest commands (a millisecond or two, the query below one): more runs, so that
        // their medians are steady.
        result(0, measure(kReps * 5, [&] {
                   page = page == Page::ZoneB ? Page::ZoneC : Page::ZoneB;
                   nav->zone(page);
               }));
        nav->zone(Page::ZoneB); // B on screen for the rest
        settle();
        result(1, measure(kReps, [&] { addOne(); }));
        QAction *summary = namedAction(nav->toolBar()->actions(), QStringLiteral("订单汇总"));
        result(5, measure(kReps, [&] { summary->trigger(); }));
        row_ = w_->orderList()->rowCount() / 2;
        result(2, measure(kReps, [&] { editOne(); }));
        // A query for one order (its count, its bin on the map and its list row): the same at
        // every size. A model query finds a 40th of the orders, more at every size: reported.
        result(4, measure(kReps * 5, [&] {
                   fakes_.dialogs.inputs.push_back(QStringLiteral("SO-0000050"));
                   runQuery(app_, QueryKind::OrderNo);
               }));
        result(6, measure(kReps, [&] {
                   fakes_.dialogs.inputs.push_back(QStringLiteral("M07"));
                   runQuery(app_, QueryKind::Model);
               }));
        summary->trigger();
        settle();
        clearBins();
    }

private:
    static constexpr int kReps = 9;

    static void result(int index, const Sample &s) { report("R", {double(index), s.wallMs, s.cpuMs}); }

    // One order to a bin of the zone on screen, through the entry window.
    void addOne()
    {
        app_.orderCommands()->session().currentBin = QStringLiteral("B8");
        OrderEntryWindow *entry = openOrderEntry(app_, OrderEntryWindow::SinglePage);
        entry->findChild<QLineEdit *>(QStringLiteral("编辑框输入订单号1"))
            ->setText(QStringLiteral("NEW-%1").arg(++added_));
        entry->findChild<QLineEdit *>(QStringLiteral("编辑框输入型号1"))->setText(QStringLiteral("M01"));
        entry->findChild<QLineEdit *>(QStringLiteral("编辑框输入数量1"))->setText(QStringLiteral("5"));
        entry->confirmSingle();
    }

    // A list row's details window, "修改", new remarks and ship date (the bin recoloured), saved.
    void editOne()
    {
        QTableView *view = w_->orderView();
        view->selectRow(row_);
        view->scrollTo(view->model()->index(row_, 0));
        fakes_.dialogs.modalDrivers.push_back([this](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
            d->findChild<QPlainTextEdit *>(QStringLiteral("编辑框备注"))
                ->setPlainText(QStringLiteral("改%1").arg(++edits_));
            d->findChild<QRadioButton *>(QStringLiteral("选择框出货日期"))->setChecked(true);
            d->findChild<QDateEdit *>(QStringLiteral("日期框2"))->setDate(kToday.addDays(edits_ % 5));
            d->findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
        });
        namedAction(w_->listMenu()->actions(), QStringLiteral("订单明细"))->trigger();
    }

    // A row whose bin keeps other orders (at 100 orders most bins hold one or two): the same
    // work at every size, the bin recoloured from the orders left.
    int keepingRow()
    {
        OrderListModel *list = w_->orderList();
        for (int r = row_; r < list->rowCount(); ++r) {
            const std::optional<OrderRecord> rec = app_.store().record(list->idAt(r));
            if (rec && ordersInBin(app_.storePath(), rec->bin) >= 2)
                return r;
        }
        qFatal("bench: no bin with two orders");
    }

    // "清空该库位" on a list row; the record comes back (untimed) for the next run.
    void clearBins()
    {
        int clearRow = row_;
        std::optional<OrderRecord> taken;
        const auto setup = [&] {
            if (taken)
                putBack(app_, *taken);
            clearRow = keepingRow();
            w_->orderView()->selectRow(clearRow);
            taken = app_.store().record(w_->orderList()->idAt(clearRow));
        };
        result(3, measure(
                      kReps,
                      [&] {
                          w_->orderView()->selectRow(clearRow);
                          clearSelectedBin(app_);
                      },
                      setup));
        if (taken)
            putBack(app_, *taken);
    }

    Application &app_;
    MainWindow *w_;
    platform::testing::FakeSeams &fakes_;
    int row_ = 0;
    int added_ = 0;
    int edits_ = 0;
};

} // namespace

const QStringList &commandNames()
{
    static const QStringList names = {QStringLiteral("zone switch"),          QStringLiteral("add one order"),
                                      QStringLiteral("edit one order"),       QStringLiteral("\"清空该库位\""),
                                      QStringLiteral("query, one order"),     QStringLiteral("\"订单汇总\""),
                                      QStringLiteral("query, a model (1/40)")};
    return names;
}

int bareWindowChild()
{
    quiet();
    int argc = 1;
    char name[] = "bench_binview";
    char *argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    QWidget window;
    window.resize(772, 609);
    window.show();
    waitShown(&window);
    reportShownAndExit();
}

int coldLoginChild(const QString &dir)
{
    quiet();
    int argc = 1;
    char name[] = "bench_binview";
    char *argv[] = {name, nullptr};
    // As main() starts the program, with recording seams.
    QApplication qapp(argc, argv);
    platform::installChineseQtTranslation(qapp);
    QApplication::setApplicationName(QStringLiteral("binview"));
    platform::SingleInstance instance(QStringLiteral("binview-bench"), dir + QStringLiteral("/.binview.lock"));
    if (instance.tryAcquire() == platform::SingleInstance::Role::Secondary)
        return 1;
    platform::testing::FakeSeams fakes;
    if (!platform::requireCodePage(fakes.dialogs))
        return 1;
    Application app(fakes.seams(), dir);
    app.startProgram();
    waitShown(shownLogin());
    const double cpu = cpuMs();
    const qint64 start = monotonicNs();
    logIn(app);
    report("L", {double(monotonicNs() - start) / 1e6, cpuMs() - cpu});
    reportShownAndExit();
}

int commandsChild(const QString &dir)
{
    quiet();
    int argc = 1;
    char name[] = "bench_binview";
    char *argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    platform::testing::FakeSeams fakes;
    auto app = std::make_unique<Application>(fakes.seams(), dir);
    app->startProgram();
    settle();
    Commands(*app, logIn(*app), fakes).run();
    app.reset();
    settle();
    return 0;
}

} // namespace bench
