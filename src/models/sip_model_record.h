#pragma once

#include "models/xml_row.h"

#include <QDateTime>

#include <optional>

namespace wattmere {

// One row of the Kestrane SIP model: for one settlement period, the modelled
// base, low and high system imbalance price and the actual one once known
// (GBP/MWh).
//
// Row rules (exact, case-sensitive element names):
//   "PRD_NUMBER_"         decimal integer; missing or not an integer gives 0 -> settlementPeriod
//   "STLMNT_PRD_ID_DATE"  "dd/MM/yyyy HH:mm:ss", local time -> settlementDate (Qt::LocalTime);
//                         missing gives the current local date and time; any other
//                         text throws DataFormatError
//   "_SIP_BASE", "___SIP_LOW_", "_SIP_HIGH", "SIP_ACTUAL"  -> sipBase, sipLow, sipHigh, sipActual:
//                         missing, "-" (trimmed) or text that is not a finite decimal
//                         number gives no value
struct SipModelRecord
{
    qint64 settlementPeriod = 0;
    QDateTime settlementDate;
    std::optional<double> sipBase;
    std::optional<double> sipLow;
    std::optional<double> sipHigh;
    std::optional<double> sipActual;

    static SipModelRecord fromXml(const XmlRow &row);

    friend bool operator==(const SipModelRecord &, const SipModelRecord &) = default;
};

} // namespace wattmere
