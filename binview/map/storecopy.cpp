/*
 * Builds a fresh store file from the rows of a store file this program did not make, such as a
 * backup. makeStoreFromRows creates an empty store, opens it under a unique connection name and
 * hands it to Copier. Copier attaches the source read-only as schema b, checks its application id,
 * version, order table and columns, then looks for the first value of a wrong kind before copying
 * anything. Only the known columns are copied, by INSERT ... SELECT, with history taken from an
 * optional second file attached as h, all in one transaction. Any failure removes the new file and
 * its side files.
 */
#include "binview/map/storecopy.h"

#include "binview/map/orderhistory.h"
#include "binview/map/orderstore.h"
#include "platform/dates.h"
#include "platform/files.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <climits>

namespace binview {

namespace {

// Feeds unique connection names, so concurrent calls of makeStoreFromRows never share a Qt
// connection name.
QAtomicInt counter;

// A column's kind decides both the SQL test in badValue and the read-back test in isWrong; Mark is
// the one kind whose column may be absent.
enum class Kind { Id, Text, Quantity, Date, Mark };

struct Column {
    const char16_t *name;
    Kind kind;
};

// The order table's columns as this program makes them; the removed mark may be missing from
// an old file.
const Column kOrderColumns[] = {{u"id", Kind::Id},         {u"订单号", Kind::Text},       {u"区域", Kind::Text},
                                {u"型号", Kind::Text},     {u"订单数量", Kind::Quantity}, {u"入库日期", Kind::Date},
                                {u"出货日期", Kind::Date}, {u"备注", Kind::Text},         {u"已删除", Kind::Mark}};
// Copied as listed from the history file; unlike the order columns, these are not checked for
// kinds.
const QString kHistoryColumns =
    QStringLiteral("id, \"时间\", \"用户\", \"操作\", \"订单号\", \"库位\", \"原库位\", \"内容\"");
// Upper bound of the date range, used both in the SQL test and in isWrong.
constexpr double kLastDate = 2958466.0; // 10000-01-01

QString quoted(const Column &c)
{
    // Double quotes make the generated SQL read the non-ASCII column names as identifiers.
    return u'"' + QString::fromUtf16(c.name) + u'"';
}

// The condition under which a value of column c is not of its kind.
QString badValue(const Column &c)
{
    const QString q = quoted(c);
    switch (c.kind) {
    case Kind::Id:
    case Kind::Mark:
        return QStringLiteral("typeof(%1) <> 'integer'").arg(q);
    case Kind::Text:
        return QStringLiteral("typeof(%1) <> 'text'").arg(q);
    case Kind::Quantity:
        // A quantity must fit a 32-bit int: 3000000000 is an integer to SQLite, but it fails the
        // BETWEEN range, so the row is flagged.
        return QStringLiteral("typeof(%1) <> 'integer' OR %1 NOT BETWEEN -2147483648 AND 2147483647").arg(q);
    case Kind::Date:
        // Dates may be stored as integer or real day numbers, and both are accepted within
        // kMinDate..kLastDate; the bounds are formatted with no decimals, so the SQL holds whole
        // numbers.
        return QStringLiteral("typeof(%1) NOT IN ('integer', 'real') OR %1 NOT BETWEEN %2 AND %3")
            .arg(q)
            .arg(platform::kMinDate, 0, 'f', 0)
            .arg(kLastDate, 0, 'f', 0);
    }
    return {};
}

// The same test as badValue, on a value read.
bool isWrong(Kind kind, const QString &type, const QVariant &value)
{
    const bool integer = type == QLatin1String("integer");
    switch (kind) {
    case Kind::Id:
    case Kind::Mark:
        return !integer;
    case Kind::Text:
        return type != QLatin1String("text");
    case Kind::Quantity:
        // Uses the same bounds as the SQL BETWEEN, namely INT_MIN and INT_MAX.
        return !integer || value.toLongLong() < INT_MIN || value.toLongLong() > INT_MAX;
    case Kind::Date: {
        const double d = value.toDouble();
        // Written as the negation of an in-range test, so a NaN day number also counts as wrong.
        return (!integer && type != QLatin1String("real")) || !(d >= platform::kMinDate && d <= kLastDate);
    }
    }
    return true;
}

// Id, Quantity and Mark all reach the integer name through the default branch.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("文字");
    case Kind::Date:
        return QStringLiteral("日期");
    default:
        return QStringLiteral("整数");
    }
}

// Names the stored value for the message by SQLite's typeof result: text is cut to 40 characters
// and reals are shown with 13 significant digits.
QString valueName(const QString &type, const QVariant &value)
{
    if (type == QLatin1String("null"))
        return QStringLiteral("空值");
    if (type == QLatin1String("blob"))
        return QStringLiteral("二进制数据");
    if (type == QLatin1String("text"))
        return QStringLiteral("文字“%1”").arg(value.toString().left(40));
    if (type == QLatin1String("real"))
        return QStringLiteral("小数 %1").arg(value.toDouble(), 0, 'g', 13);
    return QStringLiteral("整数 %1").arg(value.toLongLong());
}

// An SQLite address of a file to attach. Immutable: SQLite reads the file alone, as it is, and
// neither looks at nor makes side files beside it (a journal or a write-ahead log there is not
// the backup's).
QString uriOf(const QString &path, const QString &options)
{
    // Escapes %, ? and # so SQLite's URI parser reads them as part of the path rather than as an
    // escape, a query or a fragment. % is replaced first, so the escapes added for ? and # are not
    // escaped again.
    QString p = QFileInfo(path).absoluteFilePath();
    p.replace(u'%', QStringLiteral("%25")).replace(u'?', QStringLiteral("%3F")).replace(u'#', QStringLiteral("%23"));
    return QStringLiteral("file:") + p + u'?' + options;
}

// Works on one connection to a newly made store (schema main). run is meant to be the only call:
// readColumns fills hasMark_, and error_ keeps the first reason given.
class Copier {
public:
    Copier(QSqlDatabase db, QString *error) : db_(std::move(db)), q_(db_), error_(error) {}

    bool run(const StoreCopySources &from)
    {
        if (!exec(QStringLiteral("PRAGMA trusted_schema=OFF")) ||
            !attach(from.orders, QStringLiteral("b"), QStringLiteral("immutable=1")) || !checkFile() ||
            !readColumns() || !checkValues())
            return false;
        // A missing path, or one that is not a file, is not an error; the new store then holds
        // orders only.
        const bool history = !from.history.isEmpty() && QFileInfo(from.history).isFile();
        if (history && !attach(from.history, QStringLiteral("h"), QStringLiteral("mode=ro")))
            return false;
        if (!db_.transaction())
            return fail(db_.lastError().text());
        QStringList names;
        QStringList values;
        for (const Column &c : kOrderColumns) {
            names.append(quoted(c));
            // When the mark column exists, the comparison turns any nonzero value into 1; a file
            // without it gets 0 for every order.
            values.append(c.kind == Kind::Mark
                              ? (hasMark_ ? QStringLiteral("%1 <> 0").arg(quoted(c)) : QStringLiteral("0"))
                              : quoted(c));
        }
        // Rows are inserted in id order, with their ids copied rather than newly assigned.
        bool ok = exec(QStringLiteral("INSERT INTO main.\"%1\" (%2) SELECT %3 FROM b.\"%1\" ORDER BY id")
                           .arg(kTableName, names.join(u','), values.join(u',')));
        // History is copied only when h holds it as a real table; a file without one still yields
        // a valid store.
        if (ok && history && hasTable(QStringLiteral("h"), kHistoryTable) == QLatin1String("table"))
            ok = exec(QStringLiteral("INSERT INTO main.\"%1\" (%2) SELECT %2 FROM h.\"%1\" ORDER BY id")
                          .arg(kHistoryTable, kHistoryColumns));
        // When ok is false, exec has already recorded the reason, so only a failed commit needs
        // fail here; the rollback runs on both paths.
        if (!ok || !db_.commit()) {
            if (ok)
                fail(db_.lastError().text());
            db_.rollback();
            return false;
        }
        return true;
    }

private:
    bool fail(const QString &why)
    {
        // Only the first reason is kept, so a later failure cannot overwrite the cause.
        if (error_ && error_->isEmpty())
            *error_ = why;
        return false;
    }
    bool exec(const QString &sql) { return q_.exec(sql) || fail(q_.lastError().text()); }
    bool attach(const QString &path, const QString &as, const QString &options)
    {
        // Only the fixed alias is put into the SQL text; the URI is bound, so quotes in the path
        // need no escaping.
        q_.prepare(QStringLiteral("ATTACH ? AS %1").arg(as));
        q_.addBindValue(uriOf(path, options));
        if (q_.exec())
            return true;
        // SQLITE_NOTADB: what is there is no database at all.
        if (q_.lastError().nativeErrorCode() == QLatin1String("26"))
            return fail(QStringLiteral("文件已损坏"));
        return fail(QStringLiteral("文件无法读取（%1）").arg(q_.lastError().text()));
    }
    // The type of the schema object name in schema, or empty.
    QString hasTable(const QString &schema, const QString &name)
    {
        QSqlQuery q(db_);
        // schema is an alias chosen by the caller (b or h), while the object name is bound.
        q.prepare(QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ?").arg(schema));
        q.addBindValue(name);
        // Empty both when the query fails and when no object of that name exists; callers treat
        // the two cases alike.
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }
    bool checkFile()
    {
        // application_id tells this program's stores apart from other SQLite files; any other
        // value stops the copy.
        if (!q_.exec(QStringLiteral("PRAGMA b.application_id")) || !q_.next())
            return fail(QStringLiteral("文件已损坏（%1）").arg(q_.lastError().text()));
        if (q_.value(0).toLongLong() != OrderStore::kApplicationId)
            return fail(QStringLiteral("不是本系统的订单数据文件"));
        if (!q_.exec(QStringLiteral("PRAGMA b.user_version")) || !q_.next())
            return fail(QStringLiteral("文件已损坏（%1）").arg(q_.lastError().text()));
        const int version = q_.value(0).toInt();
        // Older versions pass, and only a later one is refused; readColumns deals with the mark
        // column an old file may lack.
        if (version > kStoreVersion)
            return fail(QStringLiteral("文件的版本（%1）比本程序新，请用新版程序打开").arg(version));
        const QString type = hasTable(QStringLiteral("b"), kTableName);
        if (type.isEmpty())
            return fail(QStringLiteral("文件已损坏：没有“%1”表").arg(kTableName));
        // A view or any other object named like the order table is refused, since the copy must
        // read real rows.
        if (type != QLatin1String("table"))
            return fail(QStringLiteral("文件已损坏：“%1”不是数据表").arg(kTableName));
        return true;
    }
    bool readColumns()
    {
        QStringList present;
        // Column 1 of each table_info row is the column's name.
        if (!q_.exec(QStringLiteral("PRAGMA b.table_info(\"%1\")").arg(kTableName)))
            return fail(q_.lastError().text());
        while (q_.next())
            present.append(q_.value(1).toString());
        for (const Column &c : kOrderColumns) {
            const QString name = QString::fromUtf16(c.name);
            // The mark column is optional and its presence is only recorded; every other column
            // must be present.
            if (c.kind == Kind::Mark)
                hasMark_ = present.contains(name);
            else if (!present.contains(name))
                return fail(QStringLiteral("文件已损坏：“%1”表没有“%2”列").arg(kTableName, name));
        }
        return true;
    }
    // The first order, in store order, with a value not of its column's kind is named.
    bool checkValues()
    {
        // fields holds each column's typeof and value, in kOrderColumns order, skipping the mark
        // when it is absent.
        QStringList fields;
        QStringList bad;
        for (const Column &c : kOrderColumns) {
            if (c.kind == Kind::Mark && !hasMark_)
                continue;
            fields.append(QStringLiteral("typeof(%1), %1").arg(quoted(c)));
            bad.append(u'(' + badValue(c) + u')');
        }
        QSqlQuery q(db_);
        // row_number over id gives each order's position in store order. The OR of all the bad
        // conditions flags a row, and LIMIT 1 stops at the first flagged one.
        const QString find = QStringLiteral("SELECT * FROM (SELECT row_number() OVER (ORDER BY id) AS position, "
                                            "(%1) AS wrong, %2 FROM b.\"%3\") WHERE wrong LIMIT 1")
                                 .arg(bad.join(QStringLiteral(" OR ")), fields.join(u','), kTableName);
        if (!q.exec(find))
            return fail(QStringLiteral("文件已损坏（%1）").arg(q.lastError().text()));
        if (!q.next())
            return true;
        // The result row is laid out as position at 0, wrong at 1, then one typeof/value pair per
        // column from 2. With id at 2 and 3, the order number's value lands at 5.
        int at = 2;
        for (const Column &c : kOrderColumns) {
            if (c.kind == Kind::Mark && !hasMark_)
                continue;
            const QString type = q.value(at).toString();
            const QVariant value = q.value(at + 1);
            at += 2;
            // isWrong repeats the SQL test column by column to find which field failed.
            if (!isWrong(c.kind, type, value))
                continue;
            return fail(QStringLiteral("第%1条订单（订单号“%2”）的“%3”应为%4，却是%5")
                            .arg(q.value(0).toLongLong())
                            .arg(q.value(5).toString().left(40), QString::fromUtf16(c.name), kindName(c.kind),
                                 valueName(type, value)));
        }
        // Reached when the SQL flagged the row but no per-column test agrees, so only the position
        // can be given.
        return fail(QStringLiteral("第%1条订单的值无法识别").arg(q.value(0).toLongLong()));
    }

    QSqlDatabase db_;
    QSqlQuery q_;
    QString *error_;
    // Set by readColumns; run and checkValues read it to skip the mark or write 0 for it when it
    // is false.
    bool hasMark_ = false;
};

} // namespace

// createTempBeside makes a file only to get a free name, and the file is removed so createEmpty
// can make the store there. If it fails, a fixed name beside target is used instead.
QString unusedTempName(const QString &target)
{
    QString temp;
    if (!platform::createTempBeside(target, &temp))
        return target + QStringLiteral("~000000.tmp");
    QFile::remove(temp);
    return temp;
}

bool makeStoreFromRows(const StoreCopySources &from, const QString &path, const QString &permissionsOf, QString *error)
{
    QString why;
    if (!OrderStore::createEmpty(path, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // Permissions are narrowed right after creation, before any rows are written.
    if (!permissionsOf.isEmpty())
        platform::restrictLike(path, permissionsOf);
    const QString name = QStringLiteral("store-copy-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The connection lives in this block, so every QSqlDatabase handle is gone before
        // removeDatabase, which Qt needs in order to drop the connection cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // QSQLITE_OPEN_URI lets ATTACH take the file: URIs that uriOf builds.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            ok = Copier(db, &why).run(from);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        // The empty suffix removes the store itself; the others remove any journal or WAL files
        // left beside it.
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        if (error)
            *error = why;
    }
    return ok;
}

} // namespace binview
