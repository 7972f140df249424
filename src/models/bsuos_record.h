#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace simdjson::dom {
class object;
}

namespace wattmere {

// One settlement period of the BSUoS tariff table of the NESO data portal.
//
// JSON rules (other keys, such as "Settlement Period", are ignored):
//   "Settlement Day"        ISO 8601 date or date and time text -> day. A text with
//                           a zone gives a UTC QDateTime, one without a local one
//                           (Qt::LocalTime). Missing, null or "" gives the current
//                           local date and time at parsing.
//   "BSUoS Tariff (£/MWh)"  integer or real; missing or null gives 0 -> tariff (GBP/MWh)
// A value of the wrong JSON type or a day text that does not parse throws
// DataFormatError naming the key and the rule broken.
struct BsuosRecord
{
    QDateTime day;
    double tariff = 0.0;

    BsuosRecord() = default;
    BsuosRecord(QDateTime day, double tariff);

    static BsuosRecord fromJson(const simdjson::dom::object &json);
    static BsuosRecord fromJson(QByteArrayView jsonText);

    friend bool operator==(const BsuosRecord &, const BsuosRecord &) = default;
};

} // namespace wattmere
