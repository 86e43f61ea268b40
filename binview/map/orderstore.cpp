#include "binview/map/orderstore.h"

#include "binview/map/orderhistory.h"
#include "platform/dates.h"
#include "platform/text.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>


#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace binview {

namespace {

const QString kRemovedColumn = QStringLiteral("已删除");
constexpr int kAllFields = ((1 << (kFieldCount + 1)) - 1) & ~1;
// The rows one removal lists for changesSince(); more go by their bins only, as the views walk
// all rows after so many anyway.
constexpr size_t kListedGone = 256;
// The changes kept for changesSince(), counted in rows.
constexpr size_t kNotedRows = 4096;

QString columnName(int position)
{
    return u'"' + fieldNames().at(position - 1) + u'"';
}

bool isDateField(int position)
{
    return position == DateIn || position == ShipDate;
}

// A null QString would bind as NULL, which the text columns refuse: it stands for no text.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

// The rows' columns in record order; tail: what follows the table (a condition, the order).
QString selectRowsSql(const QString &tail)
{
    return QStringLiteral("SELECT id, \"订单号\", \"区域\", \"型号\", \"订单数量\", \"入库日期\", "
                          "\"出货日期\", \"备注\", \"%1\" FROM \"%2\" %3")
        .arg(kRemovedColumn, kTableName, tail);
}

// The map's summaries of a bin: its orders and their ship dates, by bin.
QString binIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_区域_出货日期\" ON \"%1\" (\"区域\", \"出货日期\")")
        .arg(kTableName);
}

QString selectAllSql()
{
    return selectRowsSql(QStringLiteral("ORDER BY id"));
}

// The connection behind Qt's SQLite driver, or null for another driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A column as Qt's SQLite driver gives it, for the kinds a column was not declared with.
QVariant driverValue(sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, column));
    case SQLITE_NULL:
        return QVariant(QMetaType(QMetaType::QString));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, column)), sqlite3_column_bytes(st, column));
    default:
        return QString(static_cast<const QChar *>(sqlite3_column_text16(st, column)),
                       sqlite3_column_bytes16(st, column) / 2);
    }
}

// Text columns repeat a few values (bins, models) over many rows: one shared string per value
// instead of one per row. Past a bound the values are too varied to be worth keeping. The
// values are found by their UTF-8 bytes in a flat table (no node to follow per look-up).
class TextColumn {
public:
    QString read(sqlite3_stmt *st, int column, bool shared)
    {
        if (sqlite3_column_type(st, column) != SQLITE_TEXT)
            return driverValue(st, column).toString();
        return fromBytes(reinterpret_cast<const char *>(sqlite3_column_text(st, column)),
                         sqlite3_column_bytes(st, column), shared);
    }

    QString fromBytes(const char *bytes, int size, bool shared)
    {
        if (size == 0)
            return QStringLiteral("");
        if (!shared)
            return QString::fromUtf8(bytes, size);
        if (slots_.empty())
            slots_.resize(64);
        const size_t hash = hashOf(bytes, size);
        size_t i = hash & (slots_.size() - 1);
        for (; slots_[i].size > 0; i = (i + 1) & (slots_.size() - 1)) {
            const Slot &slot = slots_[i];
            if (slot.hash == hash && slot.size == size && std::memcmp(keys_.data() + slot.offset, bytes, size_t(size)) == 0)
                return slot.value;
        }
        QString value = QString::fromUtf8(bytes, size);
        if (count_ < kMaxValues) {
            slots_[i] = Slot{hash, keys_.size(), size, value};
            keys_.append(bytes, size_t(size));
            if (++count_ * 2 > slots_.size())
                grow();
        }
        return value;
    }

private:
    static constexpr size_t kMaxValues = 4096;
    struct Slot {
        size_t hash = 0;
        size_t offset = 0;
        int size = 0; // 0: free (an empty text is never kept)
        QString value;
    };
    static size_t hashOf(const char *bytes, int size)
    {
        size_t h = 1469598103934665603ULL; // FNV-1a
        for (int i = 0; i < size; ++i)
            h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ULL;
        return h;
    }
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (Slot &slot : old) {
            if (slot.size == 0)
                continue;
            size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].size > 0)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = std::move(slot);
        }
    }
    std::vector<Slot> slots_;
    std::string keys_;
    size_t count_ = 0;
};

// The records of one statement over the rows (selectAllSql's columns).
class RecordReader {
public:
    void read(sqlite3_stmt *st, OrderRecord &r)
    {
        r.id = id(st);
        r.orderNo = orderNos_.read(st, 1, false);
        r.bin = bins_.read(st, 2, true);
        r.model = models_.read(st, 3, true);
        r.quantity = quantity(st);
        r.dateIn = number(st, 5);
        r.shipDate = number(st, 6);
        r.remarks = remarks_.read(st, 7, true);
        r.removed = removed(st);
    }

private:
    static qint64 id(sqlite3_stmt *st)
    {
        return sqlite3_column_type(st, 0) == SQLITE_INTEGER ? sqlite3_column_int64(st, 0)
                                                            : driverValue(st, 0).toLongLong();
    }
    static int quantity(sqlite3_stmt *st)
    {
        // The kind first: reading a value as another kind may convert it.
        const bool whole = sqlite3_column_type(st, 4) == SQLITE_INTEGER;
        const sqlite3_int64 value = whole ? sqlite3_column_int64(st, 4) : 0;
        return whole && value == static_cast<int>(value) ? static_cast<int>(value) : driverValue(st, 4).toInt();
    }
    static double number(sqlite3_stmt *st, int column)
    {
        return sqlite3_column_type(st, column) == SQLITE_FLOAT ? sqlite3_column_double(st, column)
                                                               : driverValue(st, column).toDouble();
    }
    static bool removed(sqlite3_stmt *st)
    {
        return sqlite3_column_type(st, 8) == SQLITE_INTEGER ? sqlite3_column_int64(st, 8) != 0
                                                            : driverValue(st, 8).toInt() != 0;
    }
    TextColumn orderNos_;
    TextColumn bins_;
    TextColumn models_;
    TextColumn remarks_;
};

// Texts written as UTF-16 are turned into UTF-8 by SQLite, which also takes a leading byte
// order mark for one (and drops it). Where SQLite would do neither, Qt's UTF-8 is the same
// bytes and saves the turn per row; otherwise SQLite is left to do it, for the same bytes.
bool sameAsUtf8(const QString &text)
{
    return text.isEmpty() || (text.front() != QChar(0xFEFF) && text.front() != QChar(0xFFFE) && text.isValidUtf16());
}

const void *utf16(const QString &text)
{
    return text.isNull() ? static_cast<const void *>(u"") : static_cast<const void *>(text.constData());
}

void setText(sqlite3_context *context, const QString &text)
{
    if (!sameAsUtf8(text)) {
        sqlite3_result_text16(context, utf16(text), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.isNull() ? "" : utf8.constData(), static_cast<int>(utf8.size()),
                        SQLITE_TRANSIENT);
}

void bindText(sqlite3_stmt *st, int at, const QString &text)
{
    if (!sameAsUtf8(text)) {
        sqlite3_bind_text16(st, at, utf16(text), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, at, utf8.isNull() ? "" : utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

// binview_entry(i, id, which): a text of the i-th history entry being written, from the rows in
// memory (a std::vector<const OrderRecord *>): which = 0 the order number, 1 the bin, 2 the
// summary; the same bytes writeEntry() would write.
void entryText(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto &rows = *static_cast<const std::vector<const OrderRecord *> *>(sqlite3_user_data(context));
    const sqlite3_int64 i = sqlite3_value_int64(argv[0]);
    if (i < 0 || i >= static_cast<sqlite3_int64>(rows.size()) ||
        rows[static_cast<size_t>(i)]->id != sqlite3_value_int64(argv[1])) {
        sqlite3_result_error(context, "binview_entry: no such record", -1);
        return;
    }
    const OrderRecord &r = *rows[static_cast<size_t>(i)];
    QString summary;
    const QString *text = nullptr;
    switch (sqlite3_value_int(argv[2])) {
    case 0: text = &r.orderNo; break;
    case 1: text = &r.bin; break;
    case 2: summary = recordSummary(r); text = &summary; break;
    default: sqlite3_result_error(context, "binview_entry: no such text", -1); return;
    }
    setText(context, *text);
}

} // namespace

const QStringList &fieldNames()
{
    static const QStringList names = {QStringLiteral("订单号"), QStringLiteral("区域"), QStringLiteral("型号"),
                                      QStringLiteral("订单数量"), QStringLiteral("入库日期"),
                                      QStringLiteral("出货日期"), QStringLiteral("备注")};
    return names;
}

int fieldPosition(const QString &name)
{
    return static_cast<int>(fieldNames().indexOf(name)) + 1;
}

QVariant OrderRecord::value(int position) const
{
    switch (position) {
    case OrderNo: return orderNo;
    case BinCode: return bin;
    case Model: return model;
    case Quantity: return quantity;
    case DateIn: return dateIn;
    case ShipDate: return shipDate;
    case Remarks: return remarks;
    default: return {};
    }
}

QString OrderRecord::text(int position) const
{
    switch (position) {
    case OrderNo: return orderNo;
    case BinCode: return bin;
    case Model: return model;
    case Quantity: return QString::number(quantity);
    case DateIn: return platform::dateToText(dateIn);
    case ShipDate: return platform::dateToText(shipDate);
    case Remarks: return remarks;
    default: return {};
    }
}

QString OrderRecord::displayText(int position) const
{
    QString t = text(position);
    if (position == ShipDate && t == kEmptyDateText)
        return kPendingText;
    return t;
}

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
    if (file_.ping())
        return true;
    error_ = serverProblem(Status::Unreadable, file_.errorText());
    const QString why = error_;
    close();
    error_ = why;
    return false;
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
        binIndexSql(),
    };
    // A new store carries the history from the start.
    const QStringList version = {QStringLiteral("PRAGMA user_version=%1").arg(kStoreVersion)};
    return file.create(path, schema + historySchema() + version, error);
}

OrderStore::Status OrderStore::open(const QString &path, std::function<void()> meanwhile)
{
    // The caller's work runs exactly once: during the first reading of the rows where there is
    // one, otherwise once the store is open (or has failed to open).
    meanwhile_ = std::move(meanwhile);
    const Status status = open(path);
    if (std::function<void()> left = std::exchange(meanwhile_, {}))
        left();
    return status;
}

OrderStore::Status OrderStore::open(const QString &path)
{
    if (file_.isOpen() && file_.path() == path) {
        ensureLoaded();
        return Status::Open;
    }
    close();
    Status status = file_.open(path);
    if (status == Status::Missing && platform::isServerLocator(path)) {
        // An empty database on the server becomes the store on first use.
        QString why;
        status = createEmpty(path, &why) ? file_.open(path) : Status::Unreadable;
    }
    if (status != Status::Open && platform::isServerLocator(path)) {
        error_ = serverProblem(status, file_.errorText());
        return status;
    }
    switch (status) {
    case Status::Open: error_.clear(); break;
    case Status::Missing: error_ = QStringLiteral("文件不存在"); break;
    case Status::NotOurs: error_ = QStringLiteral("不是本系统的订单数据文件"); break;
    case Status::Damaged: error_ = QStringLiteral("文件已损坏"); break;
    default: error_ = QStringLiteral("文件无法读取（可能被占用或没有权限）"); break;
    }
    if (status == Status::Open && storeSchemaVersion(file_.database()) > kStoreVersion) {
        // A later program's file: what else it changed is unknown, so it is neither read nor written.
        file_.close();
        error_ = QStringLiteral("文件的版本比本程序新，请用新版程序打开");
        return Status::NotOurs;
    }
    if (status == Status::Open && !reload()) {
        // Opens but the table cannot be read: treat as damaged, never write to it.
        file_.close();
        error_ = QStringLiteral("文件已损坏");
        return Status::Damaged;
    }
    if (status == Status::Open) {
        // An older file, its orders read, gains the history here, all or nothing.
        QString why;
        if (!migrateStoreSchema(file_.database(), &why)) {
            close();
            error_ = QStringLiteral("无法为文件添加操作记录（%1）").arg(why);
            return Status::Unreadable;
        }
        // The map reads its bins by this index; an older file gains it once. A file that cannot
        // take it (read only) is read without.
        if (!isServer())
            QSqlQuery(file_.database()).exec(binIndexSql());
        else
            updateServerNotices();
    }
    return status;
}

void OrderStore::close()
{
    statements_.clear(); // before the connection goes
    unprepared_.reset();
    sqlite3_finalize(removeStatement_);
    removeStatement_ = nullptr;
    sqlite3_finalize(historyStatement_);
    historyStatement_ = nullptr;
    entryFunction_ = false; // it goes with the connection
    file_.close();
    ++generation_;
    forgetChanges();
    std::vector<OrderRecord>().swap(rows_);
    marked_.clear();
    markedKnown_ = true;
    loaded_ = false;
    inTransaction_ = false;
    writeTransaction_ = false;
    reportEverything();
}

bool OrderStore::reload()
{
    // The old rows' room goes before the new rows are read: keeping it (clear()) would let the
    // read grow the vector, holding both at once at the size of the whole store.
    std::vector<OrderRecord>().swap(rows_);
    loaded_ = false;
    ++generation_;
    forgetChanges();
    // The reading notes the rows marked removed as it goes (a walk of its own over a long
    // table would cost a millisecond or two).
    marked_.clear();
    markedKnown_ = true;
    if (!file_.isOpen())
        return false;
    if (!readRows()) {
        rows_.clear();
        marked_.clear();
        reportEverything();
        return false;
    }
    loadedVersion_ = file_.dataVersion();
    loaded_ = true;
    reportEverything();
    return true;
}

// The rows straight from SQLite's statement interface when the driver is SQLite's: reading
// through QSqlQuery costs about twice as much per row (a QVariant per cell, a UTF-16 copy per
// text).
bool OrderStore::readRows()
{
    // The caller's work first: one thread reads the rows, from one statement.
    if (std::function<void()> meanwhile = std::exchange(meanwhile_, {}))
        meanwhile();
    sqlite3 *db = sqliteHandle(file_.database());
    if (!db)
        return readRowsThroughDriver();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, selectAllSql().toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return false;
    }
    // Room for the rows and the orders of a while as well, found over the smallest index: a
    // vector grown by doubling would hold twice their room and copy them meanwhile.
    sqlite3_stmt *count = nullptr;
    const QByteArray countSql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(kTableName).toUtf8();
    if (sqlite3_prepare_v2(db, countSql.constData(), -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
        const auto n = static_cast<size_t>(std::max<sqlite3_int64>(sqlite3_column_int64(count, 0), 0));
        rows_.reserve(n + n / 4 + 16);
    }
    sqlite3_finalize(count);
    RecordReader reader;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        OrderRecord &r = rows_.emplace_back();
        reader.read(st, r);
        if (r.removed)
            marked_.push_back(r.id);
    }
    if (rc != SQLITE_DONE)
        error_ = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool OrderStore::readRowsThroughDriver()
{
    QSqlQuery q(file_.database());
    q.setForwardOnly(true);
    if (!q.exec(selectAllSql())) {
        error_ = q.lastError().text();
        return false;
    }
    while (q.next()) {
        OrderRecord r;
        r.id = q.value(0).toLongLong();
        r.orderNo = q.value(1).toString();
        r.bin = q.value(2).toString();
        r.model = q.value(3).toString();
        r.quantity = q.value(4).toInt();
        r.dateIn = q.value(5).toDouble();
        r.shipDate = q.value(6).toDouble();
        r.remarks = q.value(7).toString();
        r.removed = q.value(8).toInt() != 0;
        if (r.removed)
            marked_.push_back(r.id);
        rows_.push_back(std::move(r));
    }
    return true;
}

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

bool OrderStore::ensureLoaded()
{
    if (!file_.isOpen())
        return false;
    if (inTransaction_)
        return loaded_;
    if (loaded_ && file_.dataVersion() == loadedVersion_)
        return true;
    return reload();
}

bool OrderStore::fail(const QString &what)
{
    error_ = what;
    // A write that failed because the server went away says so. Within a transaction a failed
    // statement makes every other fail until its end, so only outside one is the server asked.
    if (file_.isServer() && file_.isOpen() && !inTransaction_ && !writeTransaction_ && !file_.ping())
        error_ = serverProblem(Status::Unreadable, what);
    return false;
}

int OrderStore::count()
{
    ensureLoaded();
    return static_cast<int>(rows_.size());
}

qsizetype OrderStore::indexOf(qint64 id, bool forWrite)
{
    if (!isOpen()) {
        fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
        return -1;
    }
    ensureLoaded();
    // rows_ is in id order, as the file gives it.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), id,
                                     [](const OrderRecord &r, qint64 value) { return r.id < value; });
    if (it == rows_.end() || it->id != id) {
        fail(QStringLiteral("没有这条记录"));
        return -1;
    }
    if (forWrite && it->removed) {
        fail(QStringLiteral("这条记录已删除"));
        return -1;
    }
    return it - rows_.begin();
}

std::optional<OrderRecord> OrderStore::record(qint64 id)
{
    const QString error = error_; // a lookup is no failure to report
    const qsizetype i = indexOf(id, false);
    error_ = error;
    if (i < 0)
        return std::nullopt;
    return rows_[static_cast<size_t>(i)];
}

bool OrderStore::update(qint64 id, const OrderRecord &fields)
{
    return updateRecord(id, fields, nullptr);
}

bool OrderStore::updateRecord(qint64 id, const OrderRecord &fields, const OrderRecord *expected)
{
    conflict_ = false;
    const qsizetype i = indexOf(id, true);
    if (i < 0)
        return false;
    if (expected && !sameFields(rows_[static_cast<size_t>(i)], *expected))
        return changedByOther(id);
    static const QString sql = [] {
        QStringList columns;
        for (int position = 1; position <= kFieldCount; ++position)
            columns.append(columnName(position) + QStringLiteral(" = ?"));
        return QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?").arg(kTableName, columns.join(u','));
    }();
    OrderRecord after = fields;
    after.id = id;
    after.removed = rows_[static_cast<size_t>(i)].removed;
    const OrderRecord &before = rows_[static_cast<size_t>(i)];
    const QString differences = recordDifferences(before, after);
    if (!beginWrite())
        return false;
    QSqlQuery &q = statement(expected ? sql + unchangedCondition() : sql);
    for (int position = 1; position <= kFieldCount; ++position)
        q.bindValue(position - 1, bindable(fields.value(position)));
    q.bindValue(kFieldCount, id);
    if (expected) {
        for (int position = 1; position <= kFieldCount; ++position)
            q.bindValue(kFieldCount + position, bindable(expected->value(position)));
    }
    if (!q.exec()) {
        const QString why = q.lastError().text();
        endWrite(false);
        return fail(why);
    }
    if (q.numRowsAffected() != 1) {
        endWrite(false);
        reload(); // another process dropped it after our last look
        if (expected && record(id) && !record(id)->removed)
            return changedByOther(id);
        return fail(QStringLiteral("没有这条记录"));
    }
    const bool moved = before.bin != after.bin;
    if (!differences.isEmpty() &&
        !writeEntry(moved ? HistoryAction::Moved : HistoryAction::Edited, after.orderNo, after.bin,
                    moved ? before.bin : QString(), differences)) {
        endWrite(false);
        return false;
    }
    if (!endWrite(true))
        return false;
    OrderRecord &r = rows_[static_cast<size_t>(i)];
    const bool removed = r.removed;
    const OrderRecord old = r;
    r = fields;
    r.id = id;
    r.removed = removed;
    ++generation_;
    int written = 0;
    for (int position = 1; position <= kFieldCount; ++position) {
        if (old.value(position) != r.value(position))
            written |= 1 << position;
    }
    noteChange(old.bin, r.bin, written);
    report({id}, {old.bin, r.bin}, written);
    return true;
}

bool OrderStore::changeOneRecord(QSqlQuery &q)
{
    if (!q.exec())
        return fail(q.lastError().text());
    if (q.numRowsAffected() != 1) {
        reload(); // another process removed it: show the store as it is
        return fail(QStringLiteral("没有这条记录"));
    }
    return true;
}

bool OrderStore::setField(qint64 id, int position, const QVariant &value)
{
    const qsizetype i = indexOf(id, true);
    if (i < 0)
        return false;
    QSqlQuery &q =
        statement(QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE id = ?").arg(kTableName, columnName(position)));
    q.bindValue(0, bindable(value));
    q.bindValue(1, id);
    if (!beginWrite())
        return false;
    if (!changeOneRecord(q)) {
        endWrite(false);
        return false;
    }
    OrderRecord &r = rows_[static_cast<size_t>(i)];
    const OrderRecord before = r;
    OrderRecord after = r;
    switch (position) {
    case OrderNo: after.orderNo = value.toString(); break;
    case BinCode: after.bin = value.toString(); break;
    case Model: after.model = value.toString(); break;
    case Quantity: after.quantity = value.toInt(); break;
    case DateIn: after.dateIn = value.toDouble(); break;
    case ShipDate: after.shipDate = value.toDouble(); break;
    case Remarks: after.remarks = value.toString(); break;
    default: break;
    }
    const QString differences = recordDifferences(before, after);
    const bool moved = before.bin != after.bin;
    if ((!differences.isEmpty() && !writeEntry(moved ? HistoryAction::Moved : HistoryAction::Edited, after.orderNo,
                                               after.bin, moved ? before.bin : QString(), differences)) ||
        !endWrite(true)) {
        endWrite(false);
        return false;
    }
    const QString oldBin = r.bin;
    switch (position) {
    case OrderNo: r.orderNo = value.toString(); break;
    case BinCode: r.bin = value.toString(); break;
    case Model: r.model = value.toString(); break;
    case Quantity: r.quantity = value.toInt(); break;
    case DateIn: r.dateIn = value.toDouble(); break;
    case ShipDate: r.shipDate = value.toDouble(); break;
    case Remarks: r.remarks = value.toString(); break;
    default: break;
    }
    ++generation_;
    noteChange(oldBin, r.bin, 1 << position);
    report({id}, {oldBin, r.bin}, 1 << position);
    return true;
}

bool OrderStore::setOrderNo(qint64 id, const QString &value)
{
    return setField(id, OrderNo, value);
}

bool OrderStore::setBin(qint64 id, const QString &value)
{
    return setField(id, BinCode, value);
}

bool OrderStore::setModel(qint64 id, const QString &value)
{
    return setField(id, Model, value);
}

bool OrderStore::setQuantity(qint64 id, int value)
{
    return setField(id, Quantity, value);
}

bool OrderStore::setDateIn(qint64 id, double value)
{
    return setField(id, DateIn, value);
}

bool OrderStore::setShipDate(qint64 id, double value)
{
    return setField(id, ShipDate, value);
}

bool OrderStore::setRemarks(qint64 id, const QString &value)
{
    return setField(id, Remarks, value);
}

bool OrderStore::remove(qint64 id)
{
    const qsizetype i = indexOf(id, true);
    if (i < 0)
        return false;
    // Clearing runs this once per shipped order: prepared once, and run through SQLite's own
    // interface where the driver is SQLite's (a tenth of the cost of a QSqlQuery run).
    static const QString sql =
        QStringLiteral("UPDATE \"%1\" SET \"%2\" = 1 WHERE id = ?").arg(kTableName, kRemovedColumn);
    if (sqlite3 *db = sqliteHandle(file_.database())) {
        if (!removeStatement_ && sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT,
                                                    &removeStatement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(removeStatement_);
            removeStatement_ = nullptr;
            return fail(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_bind_int64(removeStatement_, 1, id);
        const int rc = sqlite3_step(removeStatement_);
        const int changed = sqlite3_changes(db);
        sqlite3_reset(removeStatement_);
        if (rc != SQLITE_DONE)
            return fail(QString::fromUtf8(sqlite3_errmsg(db)));
        if (changed != 1) {
            reload(); // another process removed it: show the store as it is
            return fail(QStringLiteral("没有这条记录"));
        }
    } else {
        QSqlQuery &q = statement(sql);
        q.bindValue(0, id);
        if (!changeOneRecord(q))
            return false;
    }
    rows_[static_cast<size_t>(i)].removed = true;
    ++generation_; // a marked row still shows: no change to note
    if (markedKnown_)
        marked_.push_back(id);
    report({id}, {rows_[static_cast<size_t>(i)].bin}, 0);
    return true;
}

std::optional<qint64> OrderStore::add(const OrderRecord &record)
{
    if (!isOpen()) {
        fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
        return std::nullopt;
    }
    ensureLoaded();
    static const QString sql = [] {
        QStringList columns;
        for (int position = 1; position <= kFieldCount; ++position)
            columns.append(columnName(position));
        return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (?,?,?,?,?,?,?)").arg(kTableName, columns.join(u','));
    }();
    if (!beginWrite())
        return std::nullopt;
    QSqlQuery &q = statement(sql);
    for (int position = 1; position <= kFieldCount; ++position)
        q.bindValue(position - 1, bindable(record.value(position)));
    if (!q.exec()) {
        const QString why = q.lastError().text();
        endWrite(false);
        fail(why);
        return std::nullopt;
    }
    const qint64 newId = q.lastInsertId().toLongLong();
    if (!writeEntry(HistoryAction::Stored, record.orderNo, record.bin, QString(), recordSummary(record)) ||
        !endWrite(true)) {
        endWrite(false);
        return std::nullopt;
    }
    OrderRecord r = record;
    r.id = newId;
    r.removed = false;
    // Where a reload would put it: store order is id order.
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), r.id,
                                     [](qint64 value, const OrderRecord &row) { return value < row.id; });
    const bool last = at == rows_.end();
    rows_.insert(at, r);
    ++generation_;
    noteChange(QString(), r.bin, kAllFields, last, !last);
    report({r.id}, {r.bin}, kAllFields);
    return r.id;
}

bool OrderStore::purge()
{
    return purge(HistoryAction::Deleted);
}

bool OrderStore::purge(HistoryAction why)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    if (!inTransaction_)
        ensureLoaded(); // the entries name the records the file holds marked
    QStringList gone;
    std::vector<qint64> marked;
    std::vector<size_t> at = markedIndexes(); // their indexes in rows_
    for (const size_t i : at) {
        gone.append(rows_[i].bin);
        marked.push_back(rows_[i].id);
    }
    // The entries first, from the rows in memory, then the rows go: one savepoint holds both,
    // and any way out before its end undoes both.
    WriteScope scope(*this);
    if (!marked.empty()) {
        if (!scope.begin())
            return false;
        for (const size_t i : at) {
            const OrderRecord &r = rows_[i];
            if (!writeEntry(why, r.orderNo, r.bin, QString(), recordSummary(r)))
                return false;
        }
    }
    // The statement over the whole table reads every row. Within a transaction in which no
    // other process has written since the rows were read, the rows in memory are the file's,
    // and a few marked records go by their ids.
    if (inTransaction_ && loaded_ && marked.size() <= 256 && file_.dataVersion() == loadedVersion_) {
        static const QString sql =
            QStringLiteral("DELETE FROM \"%1\" WHERE id = ? AND \"%2\" <> 0").arg(kTableName, kRemovedColumn);
        for (const qint64 id : marked) {
            QSqlQuery &q = statement(sql);
            q.bindValue(0, id);
            if (!q.exec())
                return fail(q.lastError().text());
        }
    } else {
        QSqlQuery q(file_.database());
        if (!q.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" <> 0").arg(kTableName, kRemovedColumn)))
            return fail(q.lastError().text());
    }
    if (!scope.commit())
        return false;
    if (gone.isEmpty())
        return true;
    dropRows(at, std::move(gone));
    return true;
}

void OrderStore::dropRows(const std::vector<size_t> &at, QStringList bins)
{
    std::vector<qint64> ids;
    ids.reserve(at.size());
    for (const size_t i : at)
        ids.push_back(rows_[i].id);
    QStringList reported = bins;
    // The rows after the first one gone move up; those before stay where they are.
    std::vector<GoneRow> goneRows;
    const bool listed = at.size() <= kListedGone;
    size_t out = at.empty() ? rows_.size() : at.front();
    for (size_t i = out, next = 0; i < rows_.size(); ++i) {
        if (next < at.size() && at[next] == i) {
            ++next;
            if (listed)
                goneRows.push_back({static_cast<int>(i), std::move(rows_[i])});
            continue;
        }
        if (out != i)
            rows_[out] = std::move(rows_[i]);
        ++out;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(out), rows_.end());
    marked_.clear(); // every marked row went
    markedKnown_ = true;
    ++generation_;
    noteGone(std::move(goneRows), std::move(bins));
    report(std::move(ids), std::move(reported), kAllFields);
}

bool OrderStore::removeAndPurge(const std::vector<qint64> &ids, HistoryAction why)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    sqlite3 *db = sqliteHandle(file_.database());
    // Only where the rows in memory are the file's: within a transaction in which no other
    // process has written since they were read (asking takes the read lock that keeps it so).
    if (!db || !inTransaction_ || !loaded_ || file_.dataVersion() != loadedVersion_) {
        for (const qint64 id : ids) {
            if (!remove(id))
                return false;
        }
        return purge(why);
    }
    // The rows that go: those named and those marked earlier, each once, as remove() would
    // refuse one unknown or marked. rows_ is in id order: ids named in that order are found
    // in one walk.
    std::vector<char> going(rows_.size(), 0);
    auto from = rows_.begin();
    for (const qint64 id : ids) {
        if (from != rows_.end() && from->id > id)
            from = rows_.begin();
        const auto it = std::lower_bound(from, rows_.end(), id,
                                         [](const OrderRecord &r, qint64 value) { return r.id < value; });
        if (it == rows_.end() || it->id != id)
            return fail(QStringLiteral("没有这条记录"));
        const auto i = static_cast<size_t>(it - rows_.begin());
        if (it->removed || going[i])
            return fail(QStringLiteral("这条记录已删除"));
        going[i] = 1;
        from = it;
    }
    std::vector<qint64> gone;
    // One note per bin: what went from a bin is all one to the views.
    QStringList bins;
    QSet<QString> seen;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (going[i] || rows_[i].removed) {
            going[i] = 1;
            gone.push_back(rows_[i].id);
            if (!seen.contains(rows_[i].bin)) {
                seen.insert(rows_[i].bin);
                bins.append(rows_[i].bin);
            }
        }
    }
    if (gone.empty())
        return true;
    // The ids as a list SQLite reads (json_each), for the entries and for the rows.
    QByteArray list = "[";
    list.reserve(static_cast<qsizetype>(gone.size()) * 8 + 2);
    for (const qint64 id : gone) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += ']';
    WriteScope scope(*this);
    if (!scope.begin())
        return false;
    // One moment and one user for the whole set, as it is one command.
    const double time = platform::dateFromDateTime(clock_ ? clock_() : QDateTime::currentDateTime());
    const QString user = actor_ ? actor_() : QString();
    // The entries in one statement where SQLite takes their texts from the rows in memory;
    // otherwise one by one. Either way they come in id order, as purge() writes them.
    if (const std::optional<bool> written = writeEntries(time, user, why, list, going)) {
        if (!*written)
            return false;
    } else {
        for (size_t i = 0; i < rows_.size(); ++i) {
            const OrderRecord &r = rows_[i];
            if (going[i] && !writeEntry(time, user, why, r.orderNo, r.bin, QString(), recordSummary(r)))
                return false;
        }
    }
    // The rows by their ids, in one statement where SQLite reads a list of them; otherwise one
    // prepared statement run for each.
    static const QByteArray byList =
        QStringLiteral("DELETE FROM \"%1\" WHERE id IN (SELECT value FROM json_each(?))").arg(kTableName).toUtf8();
    static const QByteArray byId = QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(kTableName).toUtf8();
    sqlite3_stmt *st = nullptr;
    qint64 deleted = 0;
    int rc = SQLITE_OK;
    if (sqlite3_prepare_v2(db, byList.constData(), -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, list.constData(), static_cast<int>(list.size()), SQLITE_STATIC);
        rc = sqlite3_step(st);
        deleted = sqlite3_changes64(db);
    } else {
        sqlite3_finalize(st);
        st = nullptr;
        if (sqlite3_prepare_v2(db, byId.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return fail(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        for (const qint64 id : gone) {
            sqlite3_bind_int64(st, 1, id);
            rc = sqlite3_step(st);
            deleted += sqlite3_changes64(db);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return fail(why);
    }
    sqlite3_finalize(st);
    if (deleted != static_cast<qint64>(gone.size()))
        return fail(QStringLiteral("没有这条记录")); // the file is not what was read: nothing stays
    if (!scope.commit())
        return false;
    std::vector<size_t> at;
    at.reserve(gone.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (going[i])
            at.push_back(i);
    }
    dropRows(at, std::move(bins));
    return true;
}

bool OrderStore::beginTransaction()
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    ensureLoaded();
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
        reload();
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
    reload(); // the copy in memory had the rolled-back changes
}

std::vector<size_t> OrderStore::markedIndexes()
{
    std::vector<size_t> at;
    if (markedKnown_) {
        std::sort(marked_.begin(), marked_.end());
        for (const qint64 id : marked_) {
            const auto it = std::lower_bound(rows_.begin(), rows_.end(), id,
                                             [](const OrderRecord &row, qint64 value) { return row.id < value; });
            if (it == rows_.end() || it->id != id || !it->removed) {
                at.clear(); // not as noted: the rows tell
                markedKnown_ = false;
                break;
            }
            at.push_back(static_cast<size_t>(it - rows_.begin()));
        }
        // Each once; and a row marked again after a failed purge is noted twice.
        at.erase(std::unique(at.begin(), at.end()), at.end());
        if (markedKnown_)
            return at;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].removed)
            at.push_back(i);
    }
    return at;
}

void OrderStore::noteChange(const QString &oldBin, const QString &newBin, int fields, bool added, bool moved)
{
    // Past a few thousand changes, working out what they touched costs as much as a walk over
    // all rows.
    if (notedRows_ >= kNotedRows) {
        forgetChanges();
        return;
    }
    changes_.push_back({generation_, oldBin, newBin, fields, added, {}, moved});
    ++notedRows_;
}

void OrderStore::noteGone(std::vector<GoneRow> rows, QStringList bins)
{
    if (!rows.empty()) {
        if (notedRows_ + rows.size() > kNotedRows) {
            forgetChanges();
            return;
        }
        notedRows_ += rows.size();
        changes_.push_back({generation_, QString(), QString(), kAllFields, false, std::move(rows), true});
        return;
    }
    bins.removeDuplicates(); // one note per bin: what went from a bin is all one to the views
    for (const QString &bin : bins)
        noteChange(bin, QString(), kAllFields, false, true);
}

void OrderStore::forgetChanges()
{
    changes_.clear();
    notedRows_ = 0;
    changesFrom_ = generation_;
}

std::optional<OrderStore::RowChanges> OrderStore::changesSince(quint64 since) const
{
    if (since < changesFrom_ || since > generation_)
        return std::nullopt;
    RowChanges out;
    const auto addBin = [&out](const QString &bin) {
        if (!bin.isNull() && !out.bins.contains(bin))
            out.bins.append(bin);
    };
    for (const Change &c : changes_) {
        if (c.generation <= since)
            continue;
        addBin(c.oldBin);
        addBin(c.newBin);
        out.fields |= c.fields;
        out.rowsMoved = out.rowsMoved || c.moved;
        if (c.added)
            ++out.added;
        else
            out.addedOnly = false;
        if (c.gone.empty()) {
            out.goneOnly = false;
            continue;
        }
        // The positions the removal gives are among the rows left by the removals before it:
        // each is the one of the rows at since that so many rows not yet gone precede.
        std::vector<GoneRow> merged;
        merged.reserve(out.gone.size() + c.gone.size());
        size_t before = 0; // rows of out.gone at or before the current position
        for (const GoneRow &g : c.gone) {
            addBin(g.record.bin);
            int position = g.position + static_cast<int>(before);
            while (before < out.gone.size() && out.gone[before].position <= position) {
                merged.push_back(std::move(out.gone[before]));
                ++before;
                ++position;
            }
            merged.push_back({position, g.record});
        }
        for (; before < out.gone.size(); ++before)
            merged.push_back(std::move(out.gone[before]));
        out.gone = std::move(merged);
    }
    if (!out.goneOnly)
        out.gone.clear();
    return out;
}

int OrderStore::rowCount()
{
    ensureLoaded();
    return static_cast<int>(rows_.size());
}

const std::vector<OrderRecord> &OrderStore::rows()
{
    ensureLoaded();
    return rows_;
}

QString OrderStore::cellText(int row, int column) const
{
    if (row < 1 || row > static_cast<int>(rows_.size()))
        return {};
    const OrderRecord &r = rows_[static_cast<size_t>(row - 1)];
    if (isDateField(column)) {
        // The view reads a date cell back and keeps it only when it is neither the empty
        // date nor the minimum date.
        const double v = platform::dateRoundTrip(column == DateIn ? r.dateIn : r.shipDate);
        if (v == platform::kEmptyDate || v == platform::kMinDate)
            return {};
    }
    return r.text(column);
}

double OrderStore::cellDate(int row, int column) const
{
    if (row < 1 || row > static_cast<int>(rows_.size()) || !isDateField(column))
        return platform::kMinDate;
    const OrderRecord &r = rows_[static_cast<size_t>(row - 1)];
    const double v = platform::dateRoundTrip(column == DateIn ? r.dateIn : r.shipDate);
    return v == platform::kEmptyDate ? platform::kMinDate : v;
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
    // full disk), nothing of it may stay open.
    if (!inTransaction_) {
        if (sqlite3 *db = sqliteHandle(file_.database()); db && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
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
    const QString values[] = {user, historyActionText(action), orderNo, bin, fromBin, details};
    static const QString sql = QStringLiteral("INSERT INTO \"%1\" (\"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", "
                                              "\"原库位\", \"内容\") VALUES (?,?,?,?,?,?,?)")
                                   .arg(kHistoryTable);
    // Clearing writes one entry per order it drops: through SQLite's own interface where it can.
    if (sqlite3 *db = sqliteHandle(file_.database())) {
        if (!historyStatement_ &&
            sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &historyStatement_,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(historyStatement_);
            historyStatement_ = nullptr;
            return fail(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_bind_double(historyStatement_, 1, time);
        for (int i = 0; i < 6; ++i) {
            const QString &v = values[i];
            const void *text = v.isNull() ? static_cast<const void *>(u"") : static_cast<const void *>(v.constData());
            sqlite3_bind_text16(historyStatement_, i + 2, text, static_cast<int>(v.size() * 2), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(historyStatement_);
        sqlite3_reset(historyStatement_);
        sqlite3_clear_bindings(historyStatement_);
        if (rc != SQLITE_DONE)
            return fail(QString::fromUtf8(sqlite3_errmsg(db)));
        return true;
    }
    QSqlQuery &q = statement(sql);
    q.bindValue(0, time);
    for (int i = 0; i < 6; ++i)
        q.bindValue(i + 1, bindable(values[i]));
    if (!q.exec())
        return fail(q.lastError().text());
    return true;
}

std::optional<bool> OrderStore::writeEntries(double time, const QString &user, HistoryAction action,
                                             const QByteArray &ids, const std::vector<char> &going)
{
    sqlite3 *db = sqliteHandle(file_.database());
    if (!db)
        return std::nullopt;
    if (!entryFunction_) {
        // Only this program's statements may call it, never one kept in the file (a trigger, a view).
        entryFunction_ = sqlite3_create_function_v2(db, "binview_entry", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                    &entryRows_, entryText, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!entryFunction_)
            return std::nullopt;
    }
    // Each entry gets the id SQLite gives it when the entries are written in list order, as the
    // single writes are: numbered here, since the order json_each gives its rows in is not
    // promised. The first id is read first: a statement that read the table it writes would
    // have SQLite gather all its rows in a temporary table before writing them.
    static const QByteArray firstSql =
        QStringLiteral("SELECT ifnull(max(id), 0) + 1 FROM \"%1\"").arg(kHistoryTable).toUtf8();
    static const QByteArray sql =
        QStringLiteral("INSERT INTO \"%1\" (id, \"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", "
                       "\"内容\") SELECT ?5 + key, ?1, ?2, ?3, binview_entry(key, value, 0), "
                       "binview_entry(key, value, 1), '', binview_entry(key, value, 2) FROM json_each(?4)")
            .arg(kHistoryTable)
            .toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, firstSql.constData(), -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return fail(why);
    }
    const qint64 firstId = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    entryRows_.clear();
    entryRows_.reserve(static_cast<size_t>(std::count_if(going.begin(), going.end(), [](char g) { return g != 0; })));
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (going[i])
            entryRows_.push_back(&rows_[i]);
    }
    sqlite3_bind_double(st, 1, time);
    bindText(st, 2, user);
    bindText(st, 3, historyActionText(action));
    sqlite3_bind_text(st, 4, ids.constData(), static_cast<int>(ids.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 5, firstId);
    const int rc = sqlite3_step(st);
    std::vector<const OrderRecord *>().swap(entryRows_); // its room too, until the next time
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return fail(why);
    }
    sqlite3_finalize(st);
    return true;
}

bool OrderStore::recordEvent(HistoryAction action, const QString &details)
{
    if (!isOpen())
        return fail(error_.isEmpty() ? QStringLiteral("订单数据文件没有打开") : error_);
    WriteScope scope(*this);
    return scope.begin() && writeEntry(action, QString(), QString(), QString(), details) && scope.commit();
}

quint64 QueryView::revision() const
{
    if (!active())
        return 0;
    store_->rowCount(); // takes in another process's writes
    return store_->generation() + 1;
}

QueryView QueryView::subset(std::vector<int> rows) const
{
    QueryView view(*this);
    if (rows_) {
        for (int &row : rows)
            row = storeRow(row);
    }
    view.rows_ = std::make_shared<const std::vector<int>>(std::move(rows));
    return view;
}

bool QueryView::active() const
{
    if (!store_)
        return false;
    // Opening, closing or reading the store again advances its generation.
    if (activeGeneration_ != store_->generation()) {
        active_ = store_->isOpen() && !providerPath_.isEmpty() && providerPath_ == store_->path();
        activeGeneration_ = store_->generation();
    }
    return active_;
}

int QueryView::storeRow(int row) const
{
    if (!rows_)
        return row;
    return row >= 1 && row <= static_cast<int>(rows_->size()) ? (*rows_)[static_cast<size_t>(row - 1)] : 0;
}

int QueryView::rowCount() const
{
    if (!active())
        return 0;
    return rows_ ? static_cast<int>(rows_->size()) : store_->rowCount();
}

QString QueryView::cellText(int row, int column) const
{
    return active() ? store_->cellText(storeRow(row), column) : QString();
}

double QueryView::cellDate(int row, int column) const
{
    return active() ? store_->cellDate(storeRow(row), column) : platform::kMinDate;
}

const OrderRecord *QueryView::record(int row) const
{
    return active() ? store_->recordAt(storeRow(row)) : nullptr;
}

} // namespace binview
