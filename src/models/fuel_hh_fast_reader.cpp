#include "models/fuel_hh_fast_reader.h"

#include "models/json_fields.h"

#include <simdjson.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

namespace wattmere::detail {

namespace {

namespace od = simdjson::ondemand;

// Values nested deeper than this send the reply to the general decoder.
constexpr int kMaxDepth = 64;

// The decoder of one thread and the padded copy of the text it reads, both
// reused from reply to reply.
struct Reader
{
    od::parser parser;
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
};

Reader &threadReader()
{
    thread_local Reader reader;
    return reader;
}

template<typename T, typename Result>
bool take(Result &&result, T &out)
{
    return std::forward<Result>(result).get(out) == simdjson::SUCCESS;
}

// The reader handles only replies without a backslash, so that no string holds
// an escape: the decoder's first stage has checked that every string is closed
// and is valid UTF-8 without control characters, and then the text between
// the quotes is the string itself, compared and copied where it lies.

// Whether the member name whose text starts at `raw` is `name`. The text is
// padded, so reading past a shorter name stays in the buffer; `name` holds no
// quote, so the quote after it must be the closing one.
template<size_t N>
bool isName(const char *raw, const char (&name)[N])
{
    return std::memcmp(raw, name, N - 1) == 0 && raw[N - 1] == '"';
}

// A string value's text (the caller has seen its opening quote). The raw token
// runs to the next structural character: the string and any blanks after it.
bool readString(od::value &value, std::string_view &text)
{
    std::string_view token = value.raw_json_token();
    while (token.size() > 1 && token.back() != '"')
        token.remove_suffix(1);
    od::raw_json_string consumed;
    if (token.size() < 2 || !take(value.get_raw_json_string(), consumed))
        return false;
    text = token.substr(1, token.size() - 2);
    return true;
}

// Reads a value that no record needs, only to check that it is valid JSON:
// on-demand decoding checks nothing that it skips.
bool skipValid(od::value &value, int depth)
{
    od::json_type type;
    if (!take(value.type(), type))
        return false;
    switch (type) {
    case od::json_type::object: {
        if (depth >= kMaxDepth)
            return false;
        auto object = value.get_object();
        if (object.error())
            return false;
        for (auto &&member : object.value_unsafe()) {
            if (member.error() || !skipValid(member.value_unsafe().value(), depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::array: {
        if (depth >= kMaxDepth)
            return false;
        auto array = value.get_array();
        if (array.error())
            return false;
        for (auto &&element : array.value_unsafe()) {
            if (element.error() || !skipValid(element.value_unsafe(), depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::string: {
        od::raw_json_string text;
        return take(value.get_raw_json_string(), text);
    }
    case od::json_type::number: {
        od::number number;
        return take(value.get_number(), number);
    }
    case od::json_type::boolean: {
        bool flag;
        return take(value.get_bool(), flag);
    }
    case od::json_type::null: {
        bool isNull = false;
        return take(value.is_null(), isNull) && isNull;
    }
    }
    return false;
}

enum Key { SettlementDate, SettlementPeriod, FuelType, Generation, PublishTime, StartTime, kKeyCount };
constexpr unsigned kAllKeys = (1u << kKeyCount) - 1;

// The key a member name (its text from `raw`) stands for, or -1.
int keyOf(const char *raw)
{
    switch (raw[0]) {
    case 's':
        if (isName(raw, "settlementDate"))
            return SettlementDate;
        if (isName(raw, "settlementPeriod"))
            return SettlementPeriod;
        return isName(raw, "startTime") ? StartTime : -1;
    case 'f':
        return isName(raw, "fuelType") ? FuelType : -1;
    case 'g':
        return isName(raw, "generation") ? Generation : -1;
    case 'p':
        return isName(raw, "publishTime") ? PublishTime : -1;
    default:
        return -1;
    }
}

// The values of one row, the texts still where they lie in the reply.
struct Row
{
    std::string_view texts[kKeyCount];
    qint64 settlementPeriod = 0;
    double generation = 0;
};

// One element of "data", by the rules of FuelHhRecord::fromJson: the last of a
// repeated member counts, other members are only checked to be valid JSON.
bool readRow(od::object &object, Row &row)
{
    unsigned present = 0;
    unsigned wrongType = 0;
    for (auto &&member : object) {
        if (member.error())
            return false;
        od::field &field = member.value_unsafe();
        od::value &value = field.value();
        const int key = keyOf(field.key().raw());
        if (key < 0) {
            if (!skipValid(value, 2))
                return false;
            continue;
        }
        od::json_type type;
        if (!take(value.type(), type))
            return false;
        bool typed = false;
        if (key == SettlementPeriod || key == Generation) {
            if (type == od::json_type::number) {
                od::number number;
                if (!take(value.get_number(), number))
                    return false;
                if (key == SettlementPeriod) {
                    typed = number.is_int64();
                    if (typed)
                        row.settlementPeriod = number.get_int64();
                } else {
                    typed = true;
                    row.generation = number.is_double() ? number.get_double()
                        : number.is_int64()             ? double(number.get_int64())
                                                        : double(number.get_uint64());
                }
            } else if (!skipValid(value, 2)) {
                return false;
            }
        } else if (type == od::json_type::string) {
            if (!readString(value, row.texts[key]))
                return false;
            typed = true;
        } else if (!skipValid(value, 2)) {
            return false;
        }
        present |= 1u << key;
        if (typed)
            wrongType &= ~(1u << key);
        else
            wrongType |= 1u << key;
    }
    return present == kAllKeys && !wrongType;
}

// The first `size` bytes (at most 8) of a word read from memory.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the word then how many of its bytes; the size is at most 8 and the word rarely is
quint64 firstBytes(quint64 word, size_t size)
{
    const int unused = int(8 - size) * 8;
    if (unused == 64)
        return 0;
    if constexpr (std::endian::native == std::endian::little)
        return word << unused >> unused;
    else
        return word >> unused << unused;
}

quint64 load8(const char *p)
{
    quint64 word;
    std::memcpy(&word, p, 8);
    return word;
}

// Equality of two texts that lie in the padded reply, 8 bytes at a time: a
// word may be read past the end of either.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        if (load8(a.data() + i) != load8(b.data() + i))
            return false;
    }
    return i == a.size() || firstBytes(load8(a.data() + i) ^ load8(b.data() + i), a.size() - i) == 0;
}

// A text of the previous row and the value made of it: consecutive rows repeat
// their date and times, so most rows take the value without a look-up.
template<typename Value>
struct Recent
{
    std::string_view text;
    Value value;
    bool known = false;

    template<typename Make>
    const Value *get(std::string_view newText, Make &&make)
    {
        if (!known || !sameText(newText, text)) {
            std::optional<Value> made = make(newText);
            if (!made)
                return nullptr;
            value = std::move(*made);
            text = newText;
            known = true;
        }
        return &value;
    }
};

// The fuel types of a reply and their shared texts, by their first 8 bytes:
// the fuel type changes every row, so the previous row's does not help. A
// reply has a few dozen at most; longer texts and any beyond that are looked
// up in the per-thread memo.
class ShortTexts
{
public:
    const QString &get(std::string_view text)
    {
        if (text.size() > 8 || m_used == kMaxUsed) {
            m_other = detail::sharedString(text);
            return m_other;
        }
        // The text lies in the padded reply: its first 8 bytes can be read.
        const quint64 word = firstBytes(load8(text.data()), text.size());
        for (size_t i = (word * 0x9E3779B97F4A7C15ull) >> 58;; i = (i + 1) % kSlots) {
            Slot &slot = m_slots[i];
            if (!slot.used) {
                slot = Slot{word, text.size(), true, detail::sharedString(text)};
                ++m_used;
                return slot.value;
            }
            if (slot.word == word && slot.size == text.size())
                return slot.value;
        }
    }

private:
    static constexpr size_t kSlots = 64;
    static constexpr size_t kMaxUsed = 48;
    struct Slot
    {
        quint64 word = 0;
        size_t size = 0;
        bool used = false;
        QString value;
    };
    std::array<Slot, kSlots> m_slots;
    size_t m_used = 0;
    QString m_other;
};

bool readRows(od::array &rows, QList<FuelHhRecord> &records)
{
    Recent<QString> date;
    Recent<QDateTime> publish, start;
    ShortTexts fuels;
    const auto makeString = [](std::string_view text) { return std::optional(detail::sharedString(text)); };
    for (auto &&element : rows) {
        if (element.error())
            return false;
        auto object = element.value_unsafe().get_object();
        Row row;
        if (object.error() || !readRow(object.value_unsafe(), row))
            return false;
        const QString *settlementDate = date.get(row.texts[SettlementDate], makeString);
        const QDateTime *publishTime = publish.get(row.texts[PublishTime], detail::utcInstant);
        const QDateTime *startTime = start.get(row.texts[StartTime], detail::utcInstant);
        if (!settlementDate || !publishTime || !startTime)
            return false;
        records.emplaceBack(*settlementDate, row.settlementPeriod, fuels.get(row.texts[FuelType]), row.generation,
                            *publishTime, *startTime);
    }
    return true;
}

// text[0, size) is the reply; text[size, allocated) is readable padding whose
// first byte is 0.
std::optional<QList<FuelHhRecord>> readReply(Reader &reader, const char *text, size_t size, size_t allocated)
{
    od::document document;
    od::json_type type;
    if ((size && std::memchr(text, '\\', size)) || !take(reader.parser.iterate(text, size, allocated), document)
        || !take(document.type(), type))
        return std::nullopt;
    QList<FuelHhRecord> records;
    if (type == od::json_type::array) {
        auto rows = document.get_array();
        if (rows.error() || !readRows(rows.value_unsafe(), records))
            return std::nullopt;
    } else if (type == od::json_type::object) {
        auto top = document.get_object();
        if (top.error())
            return std::nullopt;
        for (auto &&member : top.value_unsafe()) {
            if (member.error())
                return std::nullopt;
            od::field &field = member.value_unsafe();
            od::value &value = field.value();
            if (!isName(field.key().raw(), "data")) {
                if (!skipValid(value, 1))
                    return std::nullopt;
                continue;
            }
            // The last "data" counts: each replaces what an earlier one gave.
            od::json_type dataType;
            if (!take(value.type(), dataType))
                return std::nullopt;
            records.clear();
            if (dataType == od::json_type::array) {
                auto rows = value.get_array();
                if (rows.error() || !readRows(rows.value_unsafe(), records))
                    return std::nullopt;
            } else {
                bool isNull = false;
                if (dataType != od::json_type::null || !take(value.is_null(), isNull) || !isNull)
                    return std::nullopt;
            }
        }
    } else {
        return std::nullopt;
    }
    // Nothing may follow the top-level value.
    const char *location = nullptr;
    if (document.current_location().get(location) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return records;
}

} // namespace

std::optional<QList<FuelHhRecord>> readFuelHhReply(QByteArrayView text)
{
    Reader &reader = threadReader();
    const size_t size = size_t(text.size());
    if (reader.capacity < size + simdjson::SIMDJSON_PADDING) {
        reader.capacity = size + simdjson::SIMDJSON_PADDING;
        reader.buffer = std::make_unique_for_overwrite<char[]>(reader.capacity);
    }
    if (size)
        std::memcpy(reader.buffer.get(), text.data(), size);
    std::memset(reader.buffer.get() + size, 0, simdjson::SIMDJSON_PADDING);
    return readReply(reader, reader.buffer.get(), size, reader.capacity);
}

std::optional<QList<FuelHhRecord>> readFuelHhReply(const QByteArray &text)
{
    // The allocated bytes after the text (capacity() also counts those before
    // it); the first of them is always 0.
    const qsizetype spare = const_cast<QByteArray &>(text).data_ptr().freeSpaceAtEnd();
    if (spare >= qsizetype(simdjson::SIMDJSON_PADDING) && text.constData()[text.size()] == '\0')
        return readReply(threadReader(), text.constData(), size_t(text.size()), size_t(text.size() + spare));
    return readFuelHhReply(QByteArrayView(text));
}

} // namespace wattmere::detail
