/*
 * Turns a StoreChange into the compact JSON text of a server notification and reads it back.
 * Encoding sorts and deduplicates the bins and ids, and falls back to "*" when the row count or
 * the byte length is too large. Decoding checks each key and value type strictly, and any mismatch
 * yields a change that says everything.
 */
#include "binview/map/serverchanges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace binview {

namespace {

// Sets bits 1 to kFieldCount and clears bit 0: for a kFieldCount of 3, (1<<4)-1 is 15, and
// clearing bit 0 gives 14.
constexpr int kEveryField = ((1 << (kFieldCount + 1)) - 1) & ~1;

StoreChange everything()
{
    StoreChange change;
    change.everything = true;
    change.fields = kEveryField;
    return change;
}

// A JSON string as the server's to_json() writes it.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

} // namespace

QString encodeServerChange(const StoreChange &change)
{
    // Too many ids give "*" before any text is built.
    if (change.everything || static_cast<int>(change.ids.size()) > kNoticeMaxRows)
        return kEverythingNotice;
    // Bins in the server's "C" order: by the bytes of their UTF-8 form.
    std::vector<QByteArray> bins;
    for (const QString &bin : change.bins)
        bins.push_back(bin.toUtf8());
    // Sorting the UTF-8 bytes gives code-point order, as the header requires; unique() then drops
    // the repeats, which sit next to each other.
    std::sort(bins.begin(), bins.end());
    bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
    std::vector<qint64> ids = change.ids;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    QString text = QStringLiteral("{\"b\":[");
    for (size_t i = 0; i < bins.size(); ++i) {
        if (i > 0)
            text += u',';
        appendJsonString(text, QString::fromUtf8(bins[i]));
    }
    text += QStringLiteral("],\"f\":%1,\"i\":[").arg(change.fields);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += u',';
        text += QString::number(ids[i]);
    }
    text += QStringLiteral("]}");
    // The length is counted in UTF-8 bytes, where a Chinese bin code takes three bytes per
    // character; reaching the limit gives "*".
    return text.toUtf8().size() < kNoticeLimit ? text : kEverythingNotice;
}

StoreChange decodeServerChange(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Both "*" and an empty text fail here as non-objects, so they decode as everything.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return everything();
    const QJsonObject o = doc.object();
    const QJsonValue bins = o.value(QLatin1String("b"));
    const QJsonValue fields = o.value(QLatin1String("f"));
    const QJsonValue ids = o.value(QLatin1String("i"));
    if (!bins.isArray() || !fields.isDouble() || !ids.isArray())
        return everything();
    StoreChange change;
    // toInt(-1) gives -1 for a non-integral number such as 2.5, which is then rejected, as are
    // bits outside kEveryField, bit 0 among them.
    change.fields = fields.toInt(-1);
    if (change.fields < 0 || (change.fields & ~kEveryField))
        return everything();
    for (const QJsonValue &bin : bins.toArray()) {
        if (!bin.isString())
            return everything();
        change.bins.append(bin.toString());
    }
    for (const QJsonValue &id : ids.toArray()) {
        const qint64 value = id.toInteger(-1);
        // A string or non-integral id, or one of zero or less, rejects the whole text.
        if (!id.isDouble() || value <= 0)
            return everything();
        change.ids.push_back(value);
    }
    return change;
}

} // namespace binview
