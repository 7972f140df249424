#pragma once

// Internal helpers of the record constructors: reading the members of one JSON
// object by the rules of a record's table.

#include <QDateTime>
#include <QString>

#include <simdjson.h>

#include <array>
#include <initializer_list>
#include <string_view>

namespace wattmere::detail {

class JsonFields
{
public:
    static constexpr int kMaxKeys = 8;

    // Collects, in one pass over the object, the members named by keys (the last
    // one wins when a key is repeated). Other members are ignored.
    JsonFields(const char *record, const simdjson::dom::object &object,
               std::initializer_list<std::string_view> keys);

    // Required values: missing, null or of the wrong type fail.
    QString string(int key) const;
    qint64 integer(int key) const;  // a JSON integer only; 5.0 fails
    double number(int key) const;   // a JSON integer or real, as a real
    QDateTime instant(int key) const; // ISO 8601 text; converted to UTC

    // Missing or null give the fallback; present values must have the type.
    QString stringOr(int key, const QString &fallback) const;
    qint64 integerOr(int key, qint64 fallback) const;
    double numberOr(int key, double fallback) const;

    // Validated but not stored: missing or null, or else a string.
    void checkOptionalString(int key) const { (void)stringOr(key, QString()); }

    bool isMissingOrNull(int key) const;
    simdjson::dom::element value(int key) const { return m_values[size_t(key)]; }

    [[noreturn]] void fail(int key, const QString &rule) const;

private:
    void requirePresent(int key) const;

    const char *m_record;
    std::array<std::string_view, kMaxKeys> m_keys{};
    std::array<simdjson::dom::element, kMaxKeys> m_values{};
    std::array<bool, kMaxKeys> m_present{};
    int m_count = 0;
};

// A QString for UTF-8 text; short texts that repeat (fuel types, settlement
// dates, provider names) share one QString per thread instead of a new copy each.
QString sharedString(std::string_view utf8);

} // namespace wattmere::detail
