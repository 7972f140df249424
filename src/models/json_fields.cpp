#include "models/json_fields.h"

#include "models/iso_datetime.h"
#include "models/json_document.h"
#include "models/data_format_error.h"

#include <cstring>
#include <limits>

namespace wattmere::detail {
namespace {

quint64 load8(const char *p)
{
    // Copying through memcpy allows a text that starts at any address; p must have 8 readable
    // bytes.
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

// Equality of two short texts without a library call for the common sizes.
bool sameText(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8) {
        // The first and last 8 bytes are compared, overlapping when the text is shorter than 16:
        // for n = 12 they cover bytes 0-7 and 4-11.
        if (load8(a.data()) != load8(b.data()) || load8(a.data() + n - 8) != load8(b.data() + n - 8))
            return false;
        // Up to 16 bytes the two loads have seen everything. Beyond that the middle is left: for n
        // = 20, bytes 8-11, which is n - 16 = 4 bytes.
        return n <= 16 || std::memcmp(a.data() + 8, b.data() + 8, n - 16) == 0;
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// A quick hash of a short text: 8 bytes at a time.
quint32 hashText(std::string_view text)
{
    const size_t n = text.size();
    quint64 hash = n * 0x9E3779B97F4A7C15ull;
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            hash = (hash ^ load8(text.data() + i)) * 0xFF51AFD7ED558CCDull;
        // The tail is hashed by rereading the last 8 bytes, so nothing past the end is touched:
        // for n = 10 the loop takes bytes 0-7 and this takes 2-9.
        if (i < n)
            hash = (hash ^ load8(text.data() + n - 8)) * 0xC4CEB9FE1A85EC53ull;
    } else {
        for (const char c : text)
            hash = (hash ^ quint8(c)) * 0x100000001B3ull;
    }
    // With 64 slots the remainder depends on the low six bits alone, so the upper half is folded
    // into them.
    return quint32(hash >> 32) ^ quint32(hash);
}

// A small per-thread memo from short texts to values built from them. Replies
// repeat the same texts (fuel types, dates, the times of a period) row after
// row, so most look-ups hit and reuse an implicitly shared value.
template<typename Value, size_t kSlots, size_t kMaxText>
class TextMemo
{
public:
    // keep(value): whether a value may be reused for the same text later.
    template<typename Make, typename Keep>
    Value get(std::string_view text, Make &&make, Keep &&keep)
    {
        // Also guards the memcpy below: a longer text would not fit in the slot's buffer.
        if (text.size() > kMaxText)
            return make();
        // Each text has exactly one possible slot. Two texts that share it replace each other,
        // which costs a rebuild but never gives a wrong value, as the full text is compared.
        Slot &slot = m_slots[hashText(text) % kSlots];
        if (slot.used && sameText(std::string_view(slot.bytes, slot.size), text))
            return slot.value;
        Value value = make();
        // A value that may not be kept is still returned, and the slot goes on holding its earlier
        // text.
        if (!keep(value))
            return value;
        slot.value = std::move(value);
        std::memcpy(slot.bytes, text.data(), text.size());
        slot.size = text.size();
        slot.used = true;
        return slot.value;
    }

private:
    struct Slot
    {
        char bytes[kMaxText];
        size_t size = 0;
        // Tells an untouched slot from one holding the empty text; both have size 0.
        bool used = false;
        Value value;
    };
    std::array<Slot, kSlots> m_slots;
};

} // namespace

JsonFields::JsonFields(const char *record, const simdjson::dom::object &object, const std::string_view *keys, int count)
    : m_record(record)
    , m_keys(keys)
    , m_count(count)
{
    // Replies list their keys in the same order row after row: try first the
    // key that followed the previous match.
    int next = 0;
    for (const auto field : object) {
        const std::string_view key = field.key;
        for (int tried = 0; tried < m_count; ++tried) {
            // Wraps round the table: with 6 keys, next = 4 and tried = 3, 7 becomes index 1. Each
            // key is tried at most once per member.
            const int i = next + tried < m_count ? next + tried : next + tried - m_count;
            if (sameText(m_keys[i], key)) {
                // The union leaves its element unconstructed, hence placement new. A repeated key
                // lands in the same slot and replaces the earlier element.
                new (&m_values[i].element) simdjson::dom::element(field.value);
                m_present |= 1u << i;
                next = i + 1 < m_count ? i + 1 : 0;
                break;
            }
        }
    }
}

void JsonFields::fail(int key, const QString &rule) const
{
    // All three parts go into one arg call, so a "%1" inside rule, which may quote input text, is
    // not substituted. A message reads like "NdfRecord.demand: required, but null".
    throw DataFormatError(
        QStringLiteral("%1.%2: %3")
            .arg(QLatin1String(m_record), QString::fromUtf8(m_keys[key].data(), qsizetype(m_keys[key].size())), rule));
}

bool JsonFields::isMissingOrNull(int key) const
{
    // The bit must be tested first, since at(key) for an absent member would read an uninitialised
    // slot.
    return !(m_present & (1u << key)) || at(key).is_null();
}

void JsonFields::requirePresent(int key) const
{
    // fail does not return, so the null test below is reached only for a member that was found.
    if (!(m_present & (1u << key)))
        fail(key, QStringLiteral("required, but missing"));
    if (at(key).is_null())
        fail(key, QStringLiteral("required, but null"));
}

QString JsonFields::string(int key) const
{
    requirePresent(key);
    std::string_view text;
    if (at(key).get_string().get(text) != simdjson::SUCCESS)
        fail(key, QStringLiteral("expected a string, got %1").arg(jsonTypeName(at(key))));
    return sharedString(text);
}

QString JsonFields::stringOr(int key, const QString &fallback) const
{
    if (isMissingOrNull(key))
        return fallback;
    return string(key);
}

qint64 JsonFields::integer(int key) const
{
    requirePresent(key);
    const simdjson::dom::element value = at(key);
    if (value.type() == simdjson::dom::element_type::INT64)
        return value.get_int64().value_unsafe();
    // simdjson uses UINT64 only for integers too large for qint64, such as 9223372036854775808.
    if (value.type() == simdjson::dom::element_type::UINT64)
        fail(key, QStringLiteral("expected an integer, got an integer beyond the 64-bit signed range"));
    fail(key, QStringLiteral("expected an integer, got %1").arg(jsonTypeName(value)));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the key's index into the record's key list then the fallback, as in every JsonFields reader
qint64 JsonFields::integerOr(int key, qint64 fallback) const
{
    if (isMissingOrNull(key))
        return fallback;
    return integer(key);
}

double JsonFields::number(int key) const
{
    requirePresent(key);
    const simdjson::dom::element value = at(key);
    switch (value.type()) {
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case simdjson::dom::element_type::INT64:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        return double(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    default:
        fail(key, QStringLiteral("expected an integer or a real, got %1").arg(jsonTypeName(value)));
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the key's index into the record's key list then the fallback, as in every JsonFields reader
double JsonFields::numberOr(int key, double fallback) const
{
    if (isMissingOrNull(key))
        return fallback;
    return number(key);
}

QDateTime JsonFields::instant(int key) const
{
    requirePresent(key);
    std::string_view text;
    if (at(key).get_string().get(text) != simdjson::SUCCESS)
        fail(key, QStringLiteral("expected a date-time string, got %1").arg(jsonTypeName(at(key))));
    const std::optional<QDateTime> parsed = utcInstant(text);
    if (!parsed) {
        // Quotes at most 40 bytes, so that a very long value does not swamp the message.
        QString shown = QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 40)));
        if (text.size() > 40)
            shown += QStringLiteral("…");
        fail(key, QStringLiteral("not an ISO 8601 date-time: \"%1\"").arg(shown));
    }
    return *parsed;
}

std::optional<QDateTime> utcInstant(std::string_view text)
{
    // Texts with a zone name one instant whatever the local zone: those are
    // memoised; local ones are not (the local zone may change).
    thread_local TextMemo<std::optional<QDateTime>, 64, 40> memo;
    std::optional<QDateTime> parsed = memo.get(
        text, [text] { return parseIsoDateTime(text); },
        [](const std::optional<QDateTime> &t) { return t && t->timeSpec() == Qt::UTC; });
    // A local time is converted afresh on each call, by the zone in force at that moment.
    if (parsed && parsed->timeSpec() != Qt::UTC)
        return parsed->toUTC();
    return parsed;
}

QString sharedString(std::string_view utf8)
{
    // Texts over 24 bytes get a new QString each time. Any shorter one may be kept, because its
    // decoding depends on nothing but its bytes.
    thread_local TextMemo<QString, 64, 24> memo;
    return memo.get(
        utf8, [utf8] { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); },
        [](const QString &) { return true; });
}

} // namespace wattmere::detail
