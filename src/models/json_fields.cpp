#include "models/json_fields.h"

#include "models/iso_datetime.h"
#include "models/json_document.h"
#include "services/service_errors.h"

#include <cstring>
#include <limits>

namespace wattmere::detail {

JsonFields::JsonFields(const char *record, const simdjson::dom::object &object,
                       std::initializer_list<std::string_view> keys)
    : m_record(record)
{
    for (std::string_view key : keys) {
        if (m_count == kMaxKeys)
            break;
        m_keys[size_t(m_count++)] = key;
    }
    for (const auto field : object) {
        const std::string_view key = field.key;
        for (int i = 0; i < m_count; ++i) {
            if (m_keys[size_t(i)].size() == key.size()
                && std::memcmp(m_keys[size_t(i)].data(), key.data(), key.size()) == 0) {
                m_values[size_t(i)] = field.value;
                m_present[size_t(i)] = true;
                break;
            }
        }
    }
}

void JsonFields::fail(int key, const QString &rule) const
{
    throw DataFormatError(QStringLiteral("%1.%2: %3")
                              .arg(QLatin1String(m_record),
                                   QString::fromUtf8(m_keys[size_t(key)].data(),
                                                     qsizetype(m_keys[size_t(key)].size())),
                                   rule));
}

bool JsonFields::isMissingOrNull(int key) const
{
    return !m_present[size_t(key)] || m_values[size_t(key)].is_null();
}

void JsonFields::requirePresent(int key) const
{
    if (!m_present[size_t(key)])
        fail(key, QStringLiteral("required, but missing"));
    if (m_values[size_t(key)].is_null())
        fail(key, QStringLiteral("required, but null"));
}

QString JsonFields::string(int key) const
{
    requirePresent(key);
    std::string_view text;
    if (m_values[size_t(key)].get_string().get(text) != simdjson::SUCCESS)
        fail(key, QStringLiteral("expected a string, got %1").arg(jsonTypeName(m_values[size_t(key)])));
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
    const simdjson::dom::element value = m_values[size_t(key)];
    if (value.type() == simdjson::dom::element_type::INT64)
        return value.get_int64().value_unsafe();
    if (value.type() == simdjson::dom::element_type::UINT64)
        fail(key, QStringLiteral("expected an integer, got an integer beyond the 64-bit signed range"));
    fail(key, QStringLiteral("expected an integer, got %1").arg(jsonTypeName(value)));
}

qint64 JsonFields::integerOr(int key, qint64 fallback) const
{
    if (isMissingOrNull(key))
        return fallback;
    return integer(key);
}

double JsonFields::number(int key) const
{
    requirePresent(key);
    const simdjson::dom::element value = m_values[size_t(key)];
    switch (value.type()) {
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case simdjson::dom::element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    default:
        fail(key, QStringLiteral("expected an integer or a real, got %1").arg(jsonTypeName(value)));
    }
}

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
    if (m_values[size_t(key)].get_string().get(text) != simdjson::SUCCESS)
        fail(key, QStringLiteral("expected a date-time string, got %1")
                      .arg(jsonTypeName(m_values[size_t(key)])));
    auto parsed = parseIsoDateTime(text);
    if (!parsed) {
        QString shown = QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 40)));
        if (text.size() > 40)
            shown += QStringLiteral("…");
        fail(key, QStringLiteral("not an ISO 8601 date-time: \"%1\"").arg(shown));
    }
    if (parsed->timeSpec() != Qt::UTC)
        return parsed->toUTC();
    return *parsed;
}

QString sharedString(std::string_view utf8)
{
    constexpr size_t kMaxShared = 24;
    constexpr size_t kSlots = 64;
    if (utf8.size() > kMaxShared)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    struct Slot
    {
        char bytes[kMaxShared];
        size_t size = 0;
        bool used = false;
        QString text;
    };
    thread_local std::array<Slot, kSlots> table;
    // FNV-1a over the bytes picks the slot.
    quint32 hash = 2166136261u;
    for (const char c : utf8)
        hash = (hash ^ quint8(c)) * 16777619u;
    Slot &slot = table[hash % kSlots];
    if (slot.used && slot.size == utf8.size() && std::memcmp(slot.bytes, utf8.data(), utf8.size()) == 0)
        return slot.text;
    slot.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::memcpy(slot.bytes, utf8.data(), utf8.size());
    slot.size = utf8.size();
    slot.used = true;
    return slot.text;
}

} // namespace wattmere::detail
