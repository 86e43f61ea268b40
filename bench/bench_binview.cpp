// What a clerk waits for: the real application, a zone page on screen, at 100, 10 000 and
// 100 000 orders, each operation beside a floor measured in the same run. Prints one table.
//
// The stores are made with the program's own store code: orders spread over every bin, a fifth
// of them due for clearing, all made before anything is measured. Each size runs in a process of
// its own, so that its peak memory is its own, twice (the sizes in turn, then back), each time
// on a fresh copy of its folder; the start is measured over whole processes, from the moment
// the process is started to the moment its first window has been shown, for the program and
// for a bare Qt window.
//
// Floors: one-bin and one-order operations against their own cost at 100 orders; every-order
// operations against the same SQL through the sqlite3 C API; the start against the bare window.

#include "binview/maintenance/maintenance.h"
#include "binview/map/bins.h"
#include "binview/map/colours.h"
#include "binview/map/orderstore.h"
#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/shell/application.h"
#include "binview/shell/mainwindow.h"
#include "binview/shell/navigation.h"
#include "binview/users/loginwindow.h"
#include "platform/codepagecheck.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/singleinstance.h"
#include "platform/testing/fakeseams.h"
#include "platform/translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace binview;

namespace {

const QDate kToday(2008, 6, 26); // the fake clock's day
const QString kStoreName = QStringLiteral("库位数据.edb");

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double msSince(qint64 start)
{
    return double(monotonicNs() - start) / 1e6;
}

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs what the event loop has queued: the painting that follows a change, deferred deletes.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The median of reps runs of op, each after an untimed setup.
double timeMs(int reps, const std::function<void()> &op, const std::function<void()> &setup = {})
{
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        if (setup)
            setup();
        const qint64 start = monotonicNs();
        op();
        settle();
        times.push_back(msSince(start));
    }
    return median(times);
}

double day(const QDate &d)
{
    return platform::dateFromDateTime(QDateTime(d, QTime(0, 0)));
}

OrderRecord orderNumber(int i)
{
    const QList<Bin> &all = bins();
    OrderRecord r;
    r.orderNo = QStringLiteral("SO-%1").arg(i, 6, 10, QLatin1Char('0'));
    r.bin = all[i % all.size()].code;
    r.model = QStringLiteral("M%1").arg(i % 40, 2, 10, QLatin1Char('0'));
    r.quantity = 10 + i % 90;
    r.dateIn = day(kToday.addDays(-(i % 30)));
    if (i % 5 == 0)
        r.shipDate = day(kToday.addDays(-1 - i % 4)); // due for clearing
    else if (i % 5 == 1)
        r.shipDate = platform::kEmptyDate; // pending
    else
        r.shipDate = day(kToday.addDays(i % 9));
    r.remarks = i % 3 == 0 ? QStringLiteral("备注%1").arg(i) : QString();
    return r;
}

// A data folder with the store of n orders, the colour table template and the user file, all
// written by the program's own code.
void makeFolder(const QString &dir, int n)
{
    const QString store = dir + u'/' + kStoreName;
    OrderStore::createEmpty(store);
    {
        OrderStore s;
        s.open(store);
        s.beginTransaction();
        for (int i = 0; i < n; ++i)
            s.add(orderNumber(i));
        if (!s.commitTransaction())
            qFatal("cannot write the store: %s", qPrintable(s.errorText()));
    }
    platform::IniDocument table;
    for (const Bin &bin : bins())
        table.setValue(bin.code, kColourKey, kGreen);
    table.save(dir + QStringLiteral("/clor.ini"));
    platform::makeFolder(dir + QStringLiteral("/备份"));
    platform::makeFolder(dir + QStringLiteral("/pic"));
    // The first start writes the user file with the default administrator.
    platform::testing::FakeSeams fakes;
    {
        Application app(fakes.seams(), dir);
        app.startProgram();
        settle();
    }
    settle();
}

// A fresh copy of a data folder as it was made, for a run that changes it; on the disk before
// the run starts.
void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            qFatal("cannot copy %s", qPrintable(path));
    }
    for (const QString &folder : {QStringLiteral("/备份"), QStringLiteral("/pic")})
        QDir().mkpath(to + folder);
    ::sync();
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    qFatal("no menu item %s", qPrintable(text));
}

// ---- floors through the sqlite3 C API

struct Db {
    explicit Db(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        exec("PRAGMA synchronous=FULL");
    }
    ~Db() { sqlite3_close_v2(db); }
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", sql, error);
    }
    // Steps through every row of sql reading every column, as a reader of the rows would.
    qint64 readAll(const QByteArray &sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            for (int c : {1, 2, 3, 7})
                sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
            sum += sqlite3_column_int(st, 4) + qint64(sqlite3_column_double(st, 5) + sqlite3_column_double(st, 6));
            sum += sqlite3_column_int(st, 8);
        }
        sqlite3_finalize(st);
        return sum;
    }
    sqlite3 *db = nullptr;
};

const QByteArray kSelectAll = "SELECT id, \"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", \"出货日期\", "
                              "\"备注\", \"已删除\" FROM \"库位数据\" ORDER BY id";

// ---- one size, in a process of its own

struct Result {
    QString op;
    double ms = 0;
    double floorMs = -1; // C API floor, when the operation has one
};

class SizeRun {
public:
    // only: run just that operation, many times (to look at it with a profiler). A session runs
    // each operation once and no floor, for the peak memory of a clerk's session.
    SizeRun(const QString &dir, int n, const QString &only = {}, bool session = false)
        : dir_(dir), n_(n), only_(only), session_(session)
    {
    }

    void run()
    {
        const int reps = session_ ? 1 : !only_.isEmpty() ? 30 : n_ >= 100000 ? 7 : n_ >= 10000 ? 11 : 15;
        const QString store = dir_ + u'/' + kStoreName;

        // Login to the main window, the rows read for the first time. The floor's read follows
        // each login, so that the two meet the machine in the same state.
        std::vector<double> logins;
        std::vector<double> reads;
        for (int i = 0; i < (wanted(QStringLiteral("login")) ? reps : 1); ++i) {
            app_.reset();
            settle();
            app_ = std::make_unique<Application>(fakes_.seams(), dir_);
            app_->startProgram();
            settle();
            LoginWindow *login = shownLogin();
            if (!login)
                qFatal("no login window");
            login->findChild<QComboBox *>(QStringLiteral("用户组合框"))->setCurrentText(QStringLiteral("Velqa"));
            login->findChild<QLineEdit *>(QStringLiteral("口令编辑框"))->setText(QStringLiteral("123456"));
            const qint64 start = monotonicNs();
            login->findChild<QPushButton *>(QStringLiteral("登录按钮"))->click();
            settle();
            logins.push_back(msSince(start));
            if (!app_->mainWindow() || !app_->mainWindow()->isVisible())
                qFatal("the main window did not open");
            if (!session_ && wanted(QStringLiteral("login")))
                reads.push_back(timeMs(1, [&] {
                    Db db(store);
                    db.readAll(kSelectAll);
                }));
        }
        const double readFloor = reads.empty() ? -1 : median(reads);
        add(QStringLiteral("login"), median(logins), readFloor);

        MainWindow *w = app_->mainWindow();
        Navigation *nav = w->navigation();
        nav->zone(2);
        settle();

        // Zone page switch: back and forth between two zones, each switch timed.
        int page = 2;
        add(QStringLiteral("zone"), timed(QStringLiteral("zone"), reps * 4, [&] {
                page = page == 2 ? 3 : 2;
                nav->zone(page);
            }));
        nav->zone(2); // B on screen for the rest

        // Add one order to a bin of the zone on screen, through the entry window.
        int added = 0;
        add(QStringLiteral("add"), timed(QStringLiteral("add"), reps, [&] {
                app_->state().currentBin = QStringLiteral("B8");
                OrderEntryWindow *entry = openOrderEntry(*app_, OrderEntryWindow::SinglePage);
                entry->findChild<QLineEdit *>(QStringLiteral("编辑框输入订单号1"))
                    ->setText(QStringLiteral("NEW-%1").arg(++added));
                entry->findChild<QLineEdit *>(QStringLiteral("编辑框输入型号1"))->setText(QStringLiteral("M01"));
                entry->findChild<QLineEdit *>(QStringLiteral("编辑框输入数量1"))->setText(QStringLiteral("5"));
                entry->confirmSingle();
            }));

        // "订单汇总": the list page, emptied and filled, painted.
        QAction *summary = toolAction(QStringLiteral("订单汇总"));
        add(QStringLiteral("summary"), timed(QStringLiteral("summary"), reps, [&] { summary->trigger(); }), readFloor);

        // Edit one order: its details window on a list row, "修改", new remarks and ship date, saved.
        QTableView *view = w->orderView();
        const int row = w->orderList()->rowCount() / 2;
        int edits = 0;
        add(QStringLiteral("edit"), timed(QStringLiteral("edit"), reps, [&] {
                view->selectRow(row);
                view->scrollTo(view->model()->index(row, 0));
                fakes_.dialogs.modalDrivers.push_back([&](QDialog *d) {
                    d->findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
                    d->findChild<QPlainTextEdit *>(QStringLiteral("编辑框备注"))
                        ->setPlainText(QStringLiteral("改%1").arg(++edits));
                    // A new ship date: the bin's colour is worked out again.
                    d->findChild<QRadioButton *>(QStringLiteral("选择框出货日期"))->setChecked(true);
                    d->findChild<QDateEdit *>(QStringLiteral("日期框2"))->setDate(kToday.addDays(edits % 5));
                    d->findChild<QPushButton *>(QStringLiteral("按钮修改"))->click();
                });
                menuAction(w->listMenu(), QStringLiteral("订单明细"))->trigger();
            }));

        // One query: the model query, about one order in forty.
        Db queryDb(store);
        const auto [queryMs, queryFloor] = timedWithFloor(
            QStringLiteral("query"), reps,
            [&] {
                fakes_.dialogs.inputs.push_back(QStringLiteral("M07"));
                runQuery(*app_, QueryKind::Model);
            },
            [&] {
                queryDb.readAll("SELECT id, \"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", \"出货日期\", "
                                "\"备注\", \"已删除\" FROM \"库位数据\" WHERE substr(\"型号\", 1, 3) = 'M07' ORDER BY id");
            });
        add(QStringLiteral("query"), queryMs, queryFloor);

        // "显示全部" on the list page.
        QAction *all = menuAction(w->listMenu(), QStringLiteral("显示全部"));
        add(QStringLiteral("all"), timed(QStringLiteral("all"), reps, [&] { all->trigger(); }), readFloor);

        // "清空该库位" on a list row; the record comes back (untimed) for the next run. The row is
        // one whose bin keeps other orders, at every size (at 100 orders most bins hold one):
        // the same work each time, the bin recoloured from the orders left.
        const auto keepingRow = [&] {
            const std::vector<OrderRecord> &records = app_->store().rows();
            for (int r = row; r < w->orderList()->rowCount(); ++r) {
                const std::optional<OrderRecord> rec = app_->store().record(w->orderList()->at(r).id);
                if (rec && std::count_if(records.begin(), records.end(), [&](const OrderRecord &o) {
                               return o.bin == rec->bin;
                           }) >= 2)
                    return r;
            }
            return row;
        };
        int clearRow = row;
        std::optional<OrderRecord> taken;
        add(QStringLiteral("clearbin"), timed(
                                            QStringLiteral("clearbin"), reps,
                                            [&] {
                                                view->selectRow(clearRow);
                                                clearSelectedBin(*app_);
                                            },
                                            [&] {
                                                if (taken)
                                                    putBack({*taken});
                                                clearRow = keepingRow();
                                                view->selectRow(clearRow);
                                                taken = app_->store().record(w->orderList()->at(clearRow).id);
                                            }));
        if (taken)
            putBack({*taken});

        // "清除走货": a fifth of the orders go; they come back (untimed) for the next run. The
        // floor does to a copy of the store what the command writes, in one transaction: one
        // history entry per due order (its order number, bin and the fields as text, made in
        // SQL) and the due rows deleted, each in one statement, on a copy of the store as made.
        // The delete alone is timed as well, for comparison with the floor before the history
        // came.
        // The rows come back from a copy of the store made before, not from records held here:
        // those would count in the session's peak memory.
        const double today = day(kToday);
        const QString due = QStringLiteral("\"出货日期\" <> 0 AND \"出货日期\" < %1").arg(today, 0, 'f', 1);
        const QString dueCopy = dir_ + QStringLiteral("/due-copy.edb");
        QFile::remove(dueCopy);
        QFile::copy(store, dueCopy);
        // The entries as the command writes them: the clerk, the moment, "清除走货", the order
        // number, the bin and "型号：…；订单数量：…；入库日期：…；出货日期：…[；备注：…]".
        const auto dateText = [](const char *column) {
            return QStringLiteral("CAST(strftime('%Y', %1 + 2415018.5) AS INTEGER) || '年' || "
                                  "CAST(strftime('%m', %1 + 2415018.5) AS INTEGER) || '月' || "
                                  "CAST(strftime('%d', %1 + 2415018.5) AS INTEGER) || '日'")
                .arg(QLatin1String(column));
        };
        const QByteArray entries =
            QStringLiteral("INSERT INTO \"操作记录\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", "
                           "\"原库位\", \"内容\") SELECT %1, 'Velqa', '清除走货', \"订单号\", \"区域\", '', "
                           "CASE WHEN \"型号\" <> '' THEN '型号：' || \"型号\" || '；' ELSE '' END || "
                           "'订单数量：' || \"订单数量\" || '；入库日期：' || %2 || '；出货日期：' || %3 || "
                           "CASE WHEN \"备注\" <> '' THEN '；备注：' || \"备注\" ELSE '' END "
                           "FROM \"库位数据\" WHERE %4 ORDER BY id")
                .arg(today + 10.0 / 24, 0, 'f', 6) // the fake clock's 10:00
                .arg(dateText("\"入库日期\""), dateText("\"出货日期\""), due)
                .toUtf8();
        bool first = true;
        const auto [clearMs, clearFloor] = timedWithFloor(
            QStringLiteral("clearshipped"), reps, [&] { clearShippedGoods(*app_); },
            [&] {
                Db db(copyPath());
                db.exec("BEGIN");
                db.exec(entries.constData());
                db.exec(QStringLiteral("DELETE FROM \"库位数据\" WHERE %1").arg(due).toUtf8().constData());
                db.exec("COMMIT");
            },
            [&] {
                if (!first)
                    putBack(dueCopy, due);
                first = false;
            },
            [&] { copyStore(dueCopy); });
        add(QStringLiteral("clearshipped"), clearMs, clearFloor);
        if (!first)
            putBack(dueCopy, due);
        if (wanted(QStringLiteral("clearshipped")) && !session_) {
            const double deleteOnly = timeMs(
                reps,
                [&] {
                    Db db(copyPath());
                    db.exec("BEGIN");
                    db.exec(QStringLiteral("DELETE FROM \"库位数据\" WHERE %1").arg(due).toUtf8().constData());
                    db.exec("COMMIT");
                },
                [&] { copyStore(dueCopy); });
            std::printf("R\tclearshipped-delete\t-1\t%.3f\n", deleteOnly);
            std::fflush(stdout);
        }
        QFile::remove(dueCopy);

        // "数据备份": the map picture and a snapshot of the store (VACUUM INTO); the floor is
        // the snapshot through the C API.
        const auto [backupMs, backupFloor] = timedWithFloor(
            QStringLiteral("backup"), reps, [&] { backupCommand(*app_); },
            [&] {
                QFile::remove(copyPath());
                Db db(store);
                db.exec(QStringLiteral("VACUUM INTO '%1'").arg(copyPath()).toUtf8().constData());
            });
        add(QStringLiteral("backup"), backupMs, backupFloor);

        app_.reset();
        settle();
        std::printf("M\t%lld\n", peakKb());
        std::fflush(stdout);
    }

private:
    static LoginWindow *shownLogin()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible())
                return login;
        }
        return nullptr;
    }

    QAction *toolAction(const QString &text) const
    {
        for (QAction *a : app_->mainWindow()->navigation()->toolBar()->actions()) {
            if (a->text() == text)
                return a;
        }
        qFatal("no tool %s", qPrintable(text));
    }

    // Records written back by another connection, as another clerk would; the application takes
    // them in (untimed) before the next run.
    // They go in through SQLite itself, as another clerk's program is a process of its own: a
    // second store opened here would hold every row a second time and count in the session's
    // peak memory.
    void putBack(const std::vector<OrderRecord> &records)
    {
        {
            Db other(app_->storePath());
            other.exec("PRAGMA cache_size=-64"); // the bench's own, as below
            other.exec("BEGIN");
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(other.db,
                                   "INSERT INTO \"库位数据\" (\"订单号\", \"区域\", \"型号\", \"订单数量\", "
                                   "\"入库日期\", \"出货日期\", \"备注\") VALUES (?,?,?,?,?,?,?)",
                                   -1, &st, nullptr) != SQLITE_OK)
                qFatal("cannot put the records back: %s", sqlite3_errmsg(other.db));
            for (const OrderRecord &r : records) {
                const QByteArray texts[] = {r.orderNo.toUtf8(), r.bin.toUtf8(), r.model.toUtf8(), r.remarks.toUtf8()};
                sqlite3_bind_text(st, 1, texts[0].constData(), int(texts[0].size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, texts[1].constData(), int(texts[1].size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, texts[2].constData(), int(texts[2].size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 4, r.quantity);
                sqlite3_bind_double(st, 5, r.dateIn);
                sqlite3_bind_double(st, 6, r.shipDate);
                sqlite3_bind_text(st, 7, texts[3].constData(), int(texts[3].size()), SQLITE_TRANSIENT);
                if (sqlite3_step(st) != SQLITE_DONE)
                    qFatal("cannot put a record back: %s", sqlite3_errmsg(other.db));
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            other.exec("COMMIT");
        }
        app_->fullRefresh();
        settle();
    }

    // The rows of copy that meet condition, put back the same way.
    void putBack(const QString &copy, const QString &condition)
    {
        {
            Db other(app_->storePath());
            const QString columns =
                QStringLiteral("\"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", \"出货日期\", \"备注\"");
            other.exec(QStringLiteral("ATTACH '%1' AS copy").arg(copy).toUtf8().constData());
            // Small caches: the bench's own work is not to count in the session's peak memory.
            other.exec("PRAGMA main.cache_size=-64");
            other.exec("PRAGMA copy.cache_size=-64");
            other.exec("BEGIN");
            other.exec(QStringLiteral("INSERT INTO main.\"库位数据\" (%1) SELECT %1 FROM copy.\"库位数据\" WHERE %2 "
                                      "ORDER BY id")
                           .arg(columns, condition)
                           .toUtf8()
                           .constData());
            other.exec("COMMIT");
            other.exec("DETACH copy");
        }
        app_->fullRefresh();
        settle();
    }

    QString copyPath() const { return dir_ + QStringLiteral("/floor-copy.edb"); }
    void copyStore(const QString &store) const
    {
        QFile::remove(copyPath());
        QFile::copy(store, copyPath());
    }

    bool wanted(const QString &op) const { return only_.isEmpty() || only_ == op; }

    double timed(const QString &op, int reps, const std::function<void()> &fn, const std::function<void()> &setup = {})
    {
        return wanted(op) ? timeMs(reps, fn, setup) : -1;
    }

    // The operation and its floor run by turns, so that both meet the machine in the same
    // state: medians of each (the floor's -1 in a session).
    std::pair<double, double> timedWithFloor(const QString &op, int reps, const std::function<void()> &fn,
                                             const std::function<void()> &floor,
                                             const std::function<void()> &setup = {},
                                             const std::function<void()> &floorSetup = {})
    {
        if (!wanted(op))
            return {-1, -1};
        std::vector<double> times;
        std::vector<double> floors;
        for (int i = 0; i < reps; ++i) {
            times.push_back(timeMs(1, fn, setup));
            if (!session_)
                floors.push_back(timeMs(1, floor, floorSetup));
        }
        return {median(times), floors.empty() ? -1 : median(floors)};
    }

    void add(const QString &op, double ms, double floorMs = -1)
    {
        if (!wanted(op))
            return;
        std::printf("R\t%s\t%.3f\t%.3f\n", qPrintable(op), ms, floorMs);
        std::fflush(stdout);
    }

    QString dir_;
    int n_;
    QString only_;
    bool session_ = false;
    platform::testing::FakeSeams fakes_;
    std::unique_ptr<Application> app_;
};

// ---- the start, in processes of their own

int startChild(const QString &dir, bool bare, int argc, char **argv, bool withText = false)
{
    QApplication qapp(argc, argv);
    if (bare) {
        QWidget window;
        window.resize(772, 609);
        // For comparison only: the first text drawn starts the font configuration and loads
        // the Chinese font, which a window without text never does.
        QLabel label(withText ? QStringLiteral("用户名称：") : QString(), &window);
        window.show();
        settle();
        std::printf("T\t%lld\nM\t%lld\n", monotonicNs(), peakKb());
        std::fflush(stdout);
        return 0;
    }
    // As main() starts the program, with recording seams.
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
    settle();
    std::printf("T\t%lld\nM\t%lld\n", monotonicNs(), peakKb());
    std::fflush(stdout);
    return 0;
}

struct ChildOutput {
    std::map<QString, std::pair<double, double>> results;
    double startMs = 0;
    qint64 peakKb = 0;
};

ChildOutput runChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("bench child %s failed", qPrintable(args.join(u' ')));
    ChildOutput out;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.value(0) == "R" && f.size() == 4)
            out.results[QString::fromUtf8(f[1])] = {f[2].toDouble(), f[3].toDouble()};
        else if (f.value(0) == "T" && f.size() == 2)
            out.startMs = double(f[1].toLongLong() - start) / 1e6;
        else if (f.value(0) == "M" && f.size() == 2)
            out.peakKb = f[1].toLongLong();
    }
    return out;
}

// ---- the table

struct Row {
    QString op;      // key in the child's results
    QString name;    // as the table shows it
    bool everyOrder; // floor: the C API; otherwise its own cost at 100 orders
    bool hasTarget = true;
};

const std::vector<Row> &rows()
{
    static const std::vector<Row> r = {
        {QStringLiteral("login"), QStringLiteral("login to main window"), true},
        {QStringLiteral("zone"), QStringLiteral("zone page switch"), false},
        {QStringLiteral("add"), QStringLiteral("add one order"), false},
        {QStringLiteral("edit"), QStringLiteral("edit one order"), false},
        {QStringLiteral("summary"), QStringLiteral("\"订单汇总\""), true},
        {QStringLiteral("query"), QStringLiteral("one query"), true},
        {QStringLiteral("all"), QStringLiteral("\"显示全部\""), true},
        {QStringLiteral("clearshipped"), QStringLiteral("\"清除走货\""), true},
        {QStringLiteral("clearbin"), QStringLiteral("\"清空该库位\""), false},
        {QStringLiteral("backup"), QStringLiteral("backup"), true, false},
    };
    return r;
}

// Pads to a display width, counting CJK characters as two columns.
QString pad(const QString &s, int width)
{
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return s + QString(std::max(0, width - w), u' ');
}

void line(const QString &op, const QString &size, const QString &time, const QString &floor, const QString &ratio,
          const QString &target)
{
    std::printf("%s%s%s%s%s%s\n", qPrintable(pad(op, 24)), qPrintable(pad(size, 9)), qPrintable(pad(time, 12)),
                qPrintable(pad(floor, 36)), qPrintable(pad(ratio, 8)), qPrintable(target));
}

QString ms(double v)
{
    return v >= 100 ? QString::number(v, 'f', 0) + QStringLiteral(" ms")
                    : QString::number(v, 'f', 2) + QStringLiteral(" ms");
}

QString verdict(double ratio, double limit)
{
    return QStringLiteral("<= %1x %2")
        .arg(limit)
        .arg(ratio <= limit ? QStringLiteral("met") : QStringLiteral("NOT met"));
}

int parent(const QStringList &args)
{
    // "--sizes 100,10000" for a shorter run; the first size is the one-bin floor.
    std::vector<int> sizes = {100, 10000, 100000};
    if (args.value(0) == u"--sizes") {
        sizes.clear();
        for (const QString &n : args.value(1).split(u','))
            sizes.push_back(n.toInt());
    }
    std::map<int, ChildOutput> bySize;
    std::map<int, qint64> storeBytes;
    std::vector<double> bareStarts;
    std::vector<double> appStarts;
    std::vector<double> textStarts;
    qint64 barePeak = 0;
    // Every store is made first and flushed to the disk, so that no size is measured while the
    // system still writes out the store made just before it.
    std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    for (int n : sizes) {
        folders[n] = std::make_unique<QTemporaryDir>();
        std::fprintf(stderr, "bench: %d orders: making the store...\n", n);
        makeFolder(folders[n]->path(), n);
        storeBytes[n] = QFileInfo(folders[n]->path() + u'/' + kStoreName).size();
    }
    ::sync();

    // The start does not read the store: measured on the first folder. The three kinds of
    // process take turns, so that all meet the machine in the same state.
    std::fprintf(stderr, "bench: start to login window...\n");
    for (int i = 0; i < 21; ++i) {
        const ChildOutput bare = runChild({QStringLiteral("--bare")});
        bareStarts.push_back(bare.startMs);
        barePeak = std::max(barePeak, bare.peakKb);
        appStarts.push_back(runChild({QStringLiteral("--start"), folders[sizes.front()]->path()}).startMs);
        textStarts.push_back(runChild({QStringLiteral("--bare-text")}).startMs);
    }

    // Each run of the operations works on a copy of the folder as it was made.
    QTemporaryDir work;
    const auto fresh = [&](int n) {
        copyFolder(folders[n]->path(), work.path());
        return work.path();
    };
    // The peak memory of a clerk's session: each operation once, in a process of its own.
    for (int n : sizes) {
        std::fprintf(stderr, "bench: %d orders: a session...\n", n);
        bySize[n].peakKb = runChild({QStringLiteral("--session"), QString::number(n), fresh(n)}).peakKb;
    }
    // The operations, each size twice: the sizes in turn and then in the opposite order, each
    // figure the mean of the two runs' medians. A one-bin operation is judged against itself
    // on the smallest store, in another process: so measured, a machine that slows down or
    // speeds up over the run favours no size.
    std::vector<int> order = sizes;
    order.insert(order.end(), sizes.rbegin(), sizes.rend());
    for (int n : order) {
        std::fprintf(stderr, "bench: %d orders: the operations...\n", n);
        const ChildOutput run = runChild({QStringLiteral("--size"), QString::number(n), fresh(n)});
        for (const auto &[op, times] : run.results) {
            auto [it, first] = bySize[n].results.try_emplace(op, times);
            if (!first)
                it->second = {(it->second.first + times.first) / 2, (it->second.second + times.second) / 2};
        }
    }

    std::printf("\nbinview: what a clerk waits for (median wall time, offscreen, %s, %d cores)\n\n",
                qPrintable(QSysInfo::prettyProductName()), QThread::idealThreadCount());
    line(QStringLiteral("operation"), QStringLiteral("orders"), QStringLiteral("time"), QStringLiteral("floor"),
         QStringLiteral("ratio"), QStringLiteral("target"));
    const double bare = median(bareStarts);
    const double start = median(appStarts);
    line(QStringLiteral("start to login window"), QStringLiteral("any"), ms(start),
         QStringLiteral("bare Qt window ") + ms(bare), QString::number(start / bare, 'f', 2) + u'x',
         verdict(start / bare, 1.3));
    line(QString(), QString(), QString(), QStringLiteral("(bare window + one label ") + ms(median(textStarts)) + u')',
         QString::number(start / median(textStarts), 'f', 2) + u'x', QStringLiteral("for comparison"));
    for (const Row &r : rows()) {
        for (int n : sizes) {
            const auto [t, cfloor] = bySize[n].results[r.op];
            const double floor = r.everyOrder ? cfloor : bySize[sizes.front()].results[r.op].first;
            const QString floorText =
                (r.everyOrder ? QStringLiteral("C API ") : QStringLiteral("itself at 100 ")) + ms(floor);
            const double ratio = floor > 0 ? t / floor : 0;
            // One-bin operations against themselves at the smallest size; every-order operations
            // against the C API where the rows outweigh the screen's fixed work, at the largest.
            QString target = QStringLiteral("-");
            if (r.hasTarget && (r.everyOrder ? n == sizes.back() : n != sizes.front()))
                target = verdict(ratio, 1.5);
            line(n == sizes.front() ? r.name : QString(), QString::number(n), ms(t), floorText,
                 QString::number(ratio, 'f', 2) + u'x', target);
            // The clearing's floor before the history came: the delete alone.
            if (const auto it = bySize[n].results.find(r.op + QStringLiteral("-delete"));
                it != bySize[n].results.end() && it->second.second > 0)
                line(QString(), QString(), QString(),
                     QStringLiteral("(the DELETE alone ") + ms(it->second.second) + u')',
                     QString::number(t / it->second.second, 'f', 2) + u'x', QStringLiteral("for comparison"));
        }
    }
    for (int n : sizes) {
        const double peak = bySize[n].peakKb / 1024.0;
        const double limit = barePeak / 1024.0 + 2.0 * storeBytes[n] / (1024.0 * 1024.0);
        line(n == sizes.front() ? QStringLiteral("peak memory") : QString(), QString::number(n),
             QString::number(peak, 'f', 0) + QStringLiteral(" MB"),
             QStringLiteral("bare %1 MB + 2x store %2 MB")
                 .arg(barePeak / 1024.0, 0, 'f', 0)
                 .arg(storeBytes[n] / 1048576.0, 0, 'f', 1),
             QString::number(peak / limit, 'f', 2) + u'x',
             n == sizes.back() ? verdict(peak / limit, 1.0) : QStringLiteral("-"));
    }
    std::printf("\nfloors: \"itself at %d\" is the same operation on the smallest store; \"C API\" is the same SQL\n"
                "through sqlite3 (all rows read, the query's rows read, the due orders' history entries written\n"
                "and the due rows deleted in one transaction, VACUUM INTO); the start against a bare Qt window\n"
                "shown from a process of its own. Every-order operations are judged at the largest size; peak\n"
                "memory is a session doing each operation once.\n\n",
                sizes.front());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a.append(QString::fromLocal8Bit(argv[i]));
        return a;
    }();
    if (args.value(0) == u"--bare")
        return startChild({}, true, argc, argv);
    if (args.value(0) == u"--bare-text")
        return startChild({}, true, argc, argv, true);
    if (args.value(0) == u"--start")
        return startChild(args.value(1), false, argc, argv);
    QApplication qapp(argc, argv);
    if (args.value(0) == u"--make") { // a folder to look at one size with a profiler
        makeFolder(args.value(2), args.value(1).toInt());
        return 0;
    }
    if (args.value(0) == u"--size") {
        SizeRun(args.value(2), args.value(1).toInt(), args.value(3)).run();
        return 0;
    }
    if (args.value(0) == u"--session") {
        SizeRun(args.value(2), args.value(1).toInt(), {}, true).run();
        return 0;
    }
    return parent(args);
}
