#pragma once

// Internal helpers of the record constructors: reading the members of one JSON
// object by the rules of a record's table.

#include <QDateTime>
#include <QString>

#include <simdjson.h>

#include <array>
#include <optional>
#include <string_view>

namespace wattmere::detail {

class JsonFields
{
public:
    static constexpr int kMaxKeys = 8;

    // Collects, in one pass over the object, the members named by keys (the last
    // one wins when a key is repeated). Other members are ignored. keys must
    // outlive the JsonFields (a static array of the record).
    template<size_t N>
    JsonFields(const char *record, const simdjson::dom::object &object, const std::string_view (&keys)[N])
        : JsonFields(record, object, keys, int(N))
    {
        static_assert(N <= kMaxKeys);
    }

    // Required values: missing, null or of the wrong type fail.
    QString string(int key) const;
    qint64 integer(int key) const;    // a JSON integer only; 5.0 fails
    double number(int key) const;     // a JSON integer or real, as a real
    QDateTime instant(int key) const; // ISO 8601 text; converted to UTC

    // Missing or null give the fallback; present values must have the type.
    QString stringOr(int key, const QString &fallback) const;
    qint64 integerOr(int key, qint64 fallback) const;
    double numberOr(int key, double fallback) const;

    // Validated but not stored: missing or null, or else a string.
    void checkOptionalString(int key) const { (void)stringOr(key, QString()); }

    bool isMissingOrNull(int key) const;
    simdjson::dom::element value(int key) const { return m_values[key].element; }

    [[noreturn]] void fail(int key, const QString &rule) const;

private:
    JsonFields(const char *record, const simdjson::dom::object &object, const std::string_view *keys, int count);
    void requirePresent(int key) const;
    const simdjson::dom::element &at(int key) const { return m_values[key].element; }

    // Left uninitialised: only the slots of members found are ever read.
    union Slot {
        Slot() {}
        simdjson::dom::element element;
    };

    const char *m_record;
    const std::string_view *m_keys;
    int m_count;
    quint32 m_present = 0;
    Slot m_values[kMaxKeys];
};

// A QString for UTF-8 text; short texts that repeat (fuel types, settlement
// dates, provider names) share one QString per thread instead of a new copy each.
QString sharedString(std::string_view utf8);

// The instant an ISO 8601 text names (parseIsoDateTime), in UTC; nothing when
// the text does not parse. Texts with a zone are memoised per thread, so the
// times that repeat row after row are parsed once.
std::optional<QDateTime> utcInstant(std::string_view text);

} // namespace wattmere::detail
