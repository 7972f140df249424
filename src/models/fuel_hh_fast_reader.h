#pragma once

#include "models/fuel_hh_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace wattmere::detail {

// The one-pass reader of whole FUELHH replies behind
// FuelHhRecord::tryListFromJsonText, which states what it returns. It reads
// the reply with simdjson's on-demand decoder straight into records, taking
// strings where they lie in the text and reusing the previous row's date,
// times and the reply's fuel type texts, so that the common reply costs one
// pass and few allocations. Anything it does not fully vouch for gives
// nothing, and the caller falls back on the general decoder.
std::optional<QList<FuelHhRecord>> readFuelHhReply(QByteArrayView text);
// The same, reading the text in place when at least SIMDJSON_PADDING
// allocated bytes follow it.
std::optional<QList<FuelHhRecord>> readFuelHhReply(const QByteArray &text);

} // namespace wattmere::detail
