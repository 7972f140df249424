#include "models/json_document.h"

#include <cstring>
#include <vector>

namespace wattmere {
namespace {

// Parsers kept for reuse on this thread: a few (replies are decoded one at a
// time, and a document rarely outlives the next decode), and only those sized
// for ordinary replies, so one huge reply does not pin its memory.
constexpr size_t kKeptParsers = 4;
constexpr size_t kKeptCapacity = size_t(1) << 20;

struct ParserPool
{
    std::vector<std::unique_ptr<simdjson::dom::parser>> parsers;
    // The text being decoded, copied with the zero padding simdjson reads past
    // its end. Only needed during a decode (the document copies its strings).
    std::vector<char> padded;
};

ParserPool &pool()
{
    thread_local ParserPool p;
    return p;
}

} // namespace

JsonDocument &JsonDocument::operator=(JsonDocument &&other) noexcept
{
    if (this != &other) {
        release();
        m_parser = std::move(other.m_parser);
        m_root = other.m_root;
    }
    return *this;
}

JsonDocument::~JsonDocument()
{
    release();
}

void JsonDocument::release()
{
    if (!m_parser)
        return;
    ParserPool &p = pool();
    if (m_parser->capacity() <= kKeptCapacity && p.parsers.size() < kKeptParsers)
        p.parsers.push_back(std::move(m_parser));
    m_parser.reset();
}

std::optional<JsonDocument> JsonDocument::parse(QByteArrayView text, QString *error)
{
    ParserPool &p = pool();
    JsonDocument document;
    if (p.parsers.empty()) {
        document.m_parser = std::make_unique<simdjson::dom::parser>();
    } else {
        document.m_parser = std::move(p.parsers.back());
        p.parsers.pop_back();
    }
    const size_t size = size_t(text.size());
    if (p.padded.size() < size + simdjson::SIMDJSON_PADDING)
        p.padded.resize(size + simdjson::SIMDJSON_PADDING);
    if (size)
        std::memcpy(p.padded.data(), text.data(), size);
    std::memset(p.padded.data() + size, 0, simdjson::SIMDJSON_PADDING);
    const auto result = document.m_parser->parse(p.padded.data(), size, false);
    if (p.padded.size() > kKeptCapacity)
        std::vector<char>().swap(p.padded);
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

std::optional<simdjson::dom::element> jsonMember(const simdjson::dom::object &object,
                                                 std::string_view key)
{
    std::optional<simdjson::dom::element> found;
    for (const auto field : object) {
        if (field.key == key)
            found = field.value;
    }
    return found;
}

} // namespace wattmere
