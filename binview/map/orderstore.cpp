#include "binview/map/orderstore.h"

#include "binview/map/historyquery.h"
#include "binview/map/orderhistory.h"
#include "binview/map/serverfault.h"
#include "binview/map/serverrights.h"
#include "binview/map/storesql.h"
#include "platform/dates.h"

#include <QSqlError>
#include <QSqlQuery>

namespace binview {

using namespace storesql;

OrderStore::OrderStore() : file_(kApplicationId)
{
    listenToServer();
}

bool OrderStore::checkConnection()
{
    if (!isServer() || !file_.isOpen())
        return file_.isOpen();
    if (inTransaction_) // the writes under way find out for themselves
        return true;
    if (!file_.connectionBroken())
        return true;
    closeFor(serverProblem(Status::Unreadable, file_.errorText()));
    return false;
}

void OrderStore::closeFor(const QString &why)
{
    file_.cut(); // the kept statements go without waiting for the server
    close();
    error_ = why;
}

OrderStore::~OrderStore()
{
    blockSignals(true); // whoever listens may be gone already
    close();            // the kept statements go before the connection
}

void OrderStore::report(std::vector<qint64> ids, QStringList bins, int fields)
{
    StoreChange change;
    change.ids = std::move(ids);
    bins.removeDuplicates();
    change.bins = std::move(bins);
    change.fields = fields;
    Q_EMIT changed(change);
}

void OrderStore::reportEverything()
{
    StoreChange change;
    change.everything = true;
    change.fields = kAllFields;
    Q_EMIT changed(change);
}

bool OrderStore::createEmpty(const QString &path, QString *error)
{
    platform::RecordFile file(kApplicationId);
    if (platform::isServerLocator(path))
        return file.create(path, serverSchema(kApplicationId), error);
    const QStringList schema = {
        QStringLiteral("CREATE TABLE \"%1\" (id INTEGER PRIMARY KEY, "
                       "\"订单号\" TEXT NOT NULL DEFAULT '', \"区域\" TEXT NOT NULL DEFAULT '', "
                       "\"型号\" TEXT NOT NULL DEFAULT '', \"订单数量\" INTEGER NOT NULL DEFAULT 0, "
                       "\"入库日期\" REAL NOT NULL DEFAULT 0, \"出货日期\" REAL NOT NULL DEFAULT 0, "
                       "\"备注\" TEXT NOT NULL DEFAULT '', \"%2\" INTEGER NOT NULL DEFAULT 0)")
            .arg(kTableName, kRemovedColumn),
    };
    // A new store carries the history from the start.
    const QStringList version = {QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion)};
    return file.create(path, schema + indexSql() + summarySchema() + historySchema() + version, error);
}

OrderStore::Status OrderStore::open(const QString &path, std::function<void()> meanwhile)
{
    const Status status = open(path);
    if (meanwhile)
        meanwhile();
    return status;
}

namespace {

// Why a store file did not open, as the clerk is told; empty when it did.
QString fileProblem(OrderStore::Status status)
{
    switch (status) {
    case OrderStore::Status::Open:
        return {};
    case OrderStore::Status::Missing:
        return QStringLiteral("文件不存在");
    case OrderStore::Status::NotOurs:
        return QStringLiteral("不是本系统的订单数据文件");
    case OrderStore::Status::Damaged:
        return QStringLiteral("文件已损坏");
    default:
        return QStringLiteral("文件无法读取（可能被占用或没有权限）");
    }
}

} // namespace

OrderStore::Status OrderStore::open(const QString &path)
{
    if (file_.isOpen() && file_.path() == path) {
        takeInOtherWrites();
        return Status::Open;
    }
    close();
    identityRefused_ = false;
    // An empty database on a server stays empty: only binview --setup-server makes it a store,
    // with its rights and its identity, so a dropped database is never silently made anew.
    Status status = file_.open(path);
    if (status != Status::Open && platform::isServerLocator(path)) {
        error_ = serverProblem(status, file_.errorText());
        return status;
    }
    error_ = fileProblem(status);
    if (status != Status::Open)
        return status;
    if (storeSchemaVersion(file_.database()) > kStoreVersion) {
        // A later program's file: what else it changed is unknown, so it is neither read nor written.
        file_.close();
        error_ = isServer() ? serverFaultText(ServerFault::TooNew, {})
                            : QStringLiteral("文件的版本比本程序新，请用新版程序打开");
        return Status::NotOurs;
    }
    if (isServer() && !serverTablesGranted()) {
        // A login the server lets in but gives no right to the orders: say so, and whose.
        QSqlQuery who(file_.database());
        const QString login =
            who.exec(QStringLiteral("SELECT session_user")) && who.next() ? who.value(0).toString() : QString();
        who.finish();
        file_.close();
        error_ =
            QStringLiteral("服务器拒绝了登录“%1”使用订单数据库：这个账号没有操作员的权限。\n请管理员将它加入角色 %2。")
                .arg(login, kClerkRole);
        return Status::Unreadable;
    }
    if (!tableReadable()) {
        // Opens but the table cannot be read: treat as damaged, never write to it.
        file_.close();
        error_ = QStringLiteral("文件已损坏");
        return Status::Damaged;
    }
    // Another store than the one this program worked with is left as it is, its indexes too.
    if (isServer() && !identityAccepted())
        return Status::NotOurs;
    // An older file gains the history here, all or nothing.
    QString why;
    if (!migrateStoreSchema(file_.database(), &why)) {
        close();
        error_ = QStringLiteral("无法为文件添加操作记录（%1）").arg(why);
        return Status::Unreadable;
    }
    // The reads go by these indexes; an older file gains them once. A file that cannot take them
    // (read only) is read without. A server store's are made by --setup-server, which has no
    // time limit: built here, on a large store, they would outlast the connection's limit.
    if (!isServer()) {
        QSqlQuery q(file_.database());
        for (const QString &sql : indexSql())
            q.exec(sql);
    }
    if (isServer())
        updateServerNotices();
    summarised_ = !isServer() && ensureSummary();
    seenVersion_ = file_.dataVersion();
    reportEverything();
    return status;
}

bool OrderStore::serverTablesGranted()
{
    QSqlQuery q(file_.database());
    return !q.exec(QStringLiteral("SELECT has_table_privilege('\"%1\"', 'SELECT')").arg(kTableName)) || !q.next() ||
           q.value(0).toBool();
}

void OrderStore::close()
{
    statements_.clear(); // before the connection goes
    unprepared_.reset();
    file_.close();
    seenVersion_ = -1;
    summarised_ = false;
    inTransaction_ = false;
    writeTransaction_ = false;
    reportEverything();
}

bool OrderStore::ensureSummary()
{
    QSqlDatabase db = file_.database();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(kSummaryTable);
    if (q.exec() && q.next())
        return true;
    q.finish();
    // Made once, from the orders, in one transaction with its triggers.
    return runAllOrNone(db, summarySchema());
}

void OrderStore::takeInOtherWrites()
{
    // A server's news comes by its notices, each naming what changed (listenToServer()).
    if (!file_.isOpen() || inTransaction_ || isServer())
        return;
    const qint64 version = file_.dataVersion();
    if (version == seenVersion_)
        return;
    seenVersion_ = version;
    reportEverything();
}

// Kept statements are not forward only: on a server, a forward-only statement left before its
// last row holds the connection in a state where the news of other clerks' changes stops.
QSqlQuery &OrderStore::statement(const QString &sql)
{
    std::unique_ptr<QSqlQuery> &q = statements_[sql];
    if (!q) {
        auto prepared = std::make_unique<QSqlQuery>(file_.database());
        if (!prepared->prepare(sql)) {
            // Not kept: the next call tries again. exec() reports the reason.
            unprepared_ = std::move(prepared);
            statements_.erase(sql);
            return *unprepared_;
        }
        q = std::move(prepared);
    }
    return *q;
}

bool OrderStore::fail(const QString &what)
{
    error_ = what;
    // A right the server refused is the clerk's to know as such, not as a failed write.
    if (file_.isServer()) {
        if (const QString refused = refusedRightText(what); !refused.isEmpty()) {
            error_ = refused;
            return false;
        }
    }
    // A write that failed because the server went away says so. Within a transaction a failed
    // statement makes every other fail until its end, so only outside one is the server asked.
    if (file_.isServer() && file_.isOpen() && !inTransaction_ && !writeTransaction_ && !file_.ping())
        error_ = serverProblem(Status::Unreadable, what);
    return false;
}

bool OrderStore::beginTransaction()
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    takeInOtherWrites();
    if (!file_.database().transaction())
        return fail(file_.database().lastError().text());
    inTransaction_ = true;
    return true;
}

bool OrderStore::commitTransaction()
{
    if (!inTransaction_)
        return false;
    inTransaction_ = false;
    if (!file_.database().commit()) {
        error_ = file_.database().lastError().text();
        file_.database().rollback();
        reportEverything(); // what was reported within it did not happen
        return false;
    }
    return true;
}

void OrderStore::rollbackTransaction()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    file_.database().rollback();
    reportEverything(); // what was reported within it did not happen
}

bool OrderStore::beginWrite()
{
    if (serverWrite())
        return beginServerWrite();
    QSqlQuery &q = statement(QStringLiteral("SAVEPOINT \"写入\""));
    if (!q.exec())
        return fail(q.lastError().text());
    return true;
}

bool OrderStore::endWrite(bool ok)
{
    if (serverWrite())
        return endServerWrite(ok);
    if (ok) {
        QSqlQuery &q = statement(QStringLiteral("RELEASE \"写入\""));
        if (q.exec())
            return true;
        error_ = q.lastError().text();
    }
    // Undoes the write and its entry; the transaction around them, if any, goes on.
    QSqlQuery &back = statement(QStringLiteral("ROLLBACK TO \"写入\""));
    back.exec();
    QSqlQuery &release = statement(QStringLiteral("RELEASE \"写入\""));
    release.exec();
    // A savepoint outside a transaction is one: when its end could not be written (a busy or
    // full disk), nothing of it may stay open. Where nothing is open the statement only fails.
    if (!inTransaction_)
        QSqlQuery(file_.database()).exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool OrderStore::writeEntry(HistoryAction action, const QString &orderNo, const QString &bin, const QString &fromBin,
                            const QString &details)
{
    return writeEntry(platform::dateFromDateTime(clock_ ? clock_() : QDateTime::currentDateTime()),
                      actor_ ? actor_() : QString(), action, orderNo, bin, fromBin, details);
}

bool OrderStore::writeEntry(double time, const QString &user, HistoryAction action, const QString &orderNo,
                            const QString &bin, const QString &fromBin, const QString &details)
{
    static const QString sql = QStringLiteral("INSERT INTO \"%1\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", "
                                              "\"原库位\", \"内容\") VALUES (?,?,?,?,?,?,?)")
                                   .arg(kHistoryTable);
    const QString values[] = {user, historyActionText(action), orderNo, bin, fromBin, details};
    QSqlQuery &q = statement(sql);
    q.bindValue(0, time);
    for (int i = 0; i < 6; ++i)
        q.bindValue(i + 1, bindable(values[i]));
    if (!q.exec())
        return fail(q.lastError().text());
    return true;
}

bool OrderStore::recordEvent(HistoryAction action, const QString &details)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    WriteScope scope(*this);
    return scope.begin() && writeEntry(action, QString(), QString(), QString(), details) && scope.commit();
}

} // namespace binview
