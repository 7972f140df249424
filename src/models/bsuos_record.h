#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One settlement period of the BSUoS tariff table of the NESO data portal.
//
// The portal has named its columns two ways; both are read, the current name
// first (a current name that is missing or null gives way to the older one):
//   "Settlement Date", then "Settlement Day"
//       ISO 8601 date or date and time text -> day. A text with a zone gives a
//       UTC QDateTime, one without a local one (Qt::LocalTime). Missing, null
//       or "" gives the current local date and time at parsing.
//   "BSUoS Tariff_GBP per MWh", then "BSUoS Tariff (£/MWh)"
//       integer or real -> tariff (GBP/MWh); missing or null under both names
//       gives no tariff (not 0).
// Other keys, such as "Settlement Period", are ignored. A value of the wrong
// JSON type or a day text that does not parse throws DataFormatError naming
// the key and the rule broken.
struct BsuosRecord
{
    QDateTime day;
    std::optional<double> tariff;

    BsuosRecord() = default;
    BsuosRecord(QDateTime day, std::optional<double> tariff);

    static BsuosRecord fromJson(const simdjson::dom::object &json);
    static BsuosRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const BsuosRecord &, const BsuosRecord &) = default;
};

} // namespace wattmere
