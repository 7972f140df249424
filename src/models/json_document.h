#pragma once

#include "models/data_format_error.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string_view>

namespace wattmere {

// A decoded JSON reply. It owns the simdjson parser whose document every
// element it hands out points into, so keep it alive while using them.
// Movable, not copyable.
class JsonDocument
{
public:
    // Decodes text (UTF-8). On failure returns nothing and sets *error to the
    // decoder's message.
    static std::optional<JsonDocument> parse(QByteArrayView text, QString *error);

    simdjson::dom::element root() const { return m_root; }

    // The reply's "data": when the top level is an object, its member "data"
    // (nothing when it has none); otherwise the whole top-level value. This
    // makes the two reply shapes of the BMRS service, an object holding a
    // "data" array and a bare array, alike.
    std::optional<simdjson::dom::element> data() const;

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
    simdjson::dom::element m_root;
};

// "a string", "an integer", "a real", ... for error texts.
QString jsonTypeName(const simdjson::dom::element &value);

// The member named key (the last one when the key is repeated), or nothing.
std::optional<simdjson::dom::element> jsonMember(const simdjson::dom::object &object, std::string_view key);

// A record type may name the one value its rows exist to carry
// (`static constexpr std::string_view kValueKey`). The services send that
// value as null where they have none (a half hour not yet metered, a forecast
// slot left out): such a row has nothing to show and is left out of the list,
// so that one missing value never costs the whole reply.
template<typename Record>
bool isBlankRow(const simdjson::dom::object &object)
{
    if constexpr (requires { Record::kValueKey; }) {
        const std::optional<simdjson::dom::element> value = jsonMember(object, Record::kValueKey);
        return value && value->is_null();
    } else {
        return false;
    }
}

// Turns a reply's data into records: missing or null data gives an empty list;
// otherwise data must be an array of objects, each built with Record::fromJson in
// array order, blank rows (above) left out. Throws DataFormatError (prefixed
// with the element index when a record rule is broken).
template<typename Record>
QList<Record> recordsFromData(const std::optional<simdjson::dom::element> &data)
{
    QList<Record> records;
    if (!data || data->is_null())
        return records;
    simdjson::dom::array array;
    if (data->get_array().get(array) != simdjson::SUCCESS)
        throw DataFormatError(QStringLiteral("data: expected an array, got %1").arg(jsonTypeName(*data)));
    records.reserve(qsizetype(array.size()));
    qsizetype index = 0;
    for (simdjson::dom::element element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            throw DataFormatError(
                QStringLiteral("data[%1]: expected an object, got %2").arg(index).arg(jsonTypeName(element)));
        if (isBlankRow<Record>(object)) {
            ++index;
            continue;
        }
        try {
            records.append(Record::fromJson(object));
        } catch (const DataFormatError &e) {
            throw DataFormatError(QStringLiteral("data[%1]: %2").arg(index).arg(e.message()));
        }
        ++index;
    }
    return records;
}

// Decodes the JSON text of a whole reply and returns its records (the data rule
// above). Undecodable text is a DataFormatError here.
template<typename Record>
QList<Record> recordsFromJsonText(QByteArrayView text)
{
    QString error;
    auto document = JsonDocument::parse(text, &error);
    if (!document)
        throw DataFormatError(QStringLiteral("invalid JSON: %1").arg(error));
    return recordsFromData<Record>(document->data());
}

// Builds one record from the JSON text of one object. Undecodable text or a
// top level that is not an object is a DataFormatError.
template<typename Record>
Record recordFromJsonText(QByteArrayView text)
{
    QString error;
    auto document = JsonDocument::parse(text, &error);
    if (!document)
        throw DataFormatError(QStringLiteral("invalid JSON: %1").arg(error));
    simdjson::dom::object object;
    if (document->root().get_object().get(object) != simdjson::SUCCESS)
        throw DataFormatError(QStringLiteral("expected a JSON object, got %1").arg(jsonTypeName(document->root())));
    return Record::fromJson(object);
}

} // namespace wattmere
