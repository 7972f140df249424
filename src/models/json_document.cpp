/*
 * Turns reply text into a simdjson element tree and answers look-ups in it. parse stores the
 * parser next to the root element, because elements are views into memory the parser holds. data
 * and jsonMember then pass on such views, so their results last no longer than the document.
 */
#include "models/json_document.h"

namespace wattmere {

std::optional<JsonDocument> JsonDocument::parse(QByteArrayView text, QString *error)
{
    JsonDocument document;
    // The parser sits on the heap so that its address stays the same when the document is moved to
    // the caller.
    document.m_parser = std::make_unique<simdjson::dom::parser>();
    // A null view is handed over as an empty text, so the parser gets a valid pointer along with
    // the size 0.
    const auto result = document.m_parser->parse(text.data() ? text.data() : "", size_t(text.size()));
    if (result.error() != simdjson::SUCCESS) {
        if (error)
            *error = QString::fromUtf8(simdjson::error_message(result.error()));
        return std::nullopt;
    }
    document.m_root = result.value_unsafe();
    return document;
}

std::optional<simdjson::dom::element> JsonDocument::data() const
{
    simdjson::dom::object object;
    if (m_root.get_object().get(object) == simdjson::SUCCESS)
        return jsonMember(object, "data");
    return m_root;
}

QString jsonTypeName(const simdjson::dom::element &value)
{
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::ARRAY:
        return QStringLiteral("an array");
    case element_type::OBJECT:
        return QStringLiteral("an object");
    case element_type::INT64:
    case element_type::UINT64:
        return QStringLiteral("an integer");
    case element_type::DOUBLE:
        return QStringLiteral("a real");
    case element_type::STRING:
        return QStringLiteral("a string");
    case element_type::BOOL:
        return QStringLiteral("a boolean");
    case element_type::NULL_VALUE:
        return QStringLiteral("null");
    }
    return QStringLiteral("an unknown value");
}

std::optional<simdjson::dom::element> jsonMember(const simdjson::dom::object &object, std::string_view key)
{
    std::optional<simdjson::dom::element> found;
    // Runs to the end without a break, which is what lets a later duplicate win: {"a":1,"a":2}
    // gives 2.
    for (const auto field : object) {
        if (field.key == key)
            found = field.value;
    }
    return found;
}

} // namespace wattmere
