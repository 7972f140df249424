#pragma once

// Internal: the lenient value parses of the Kestrane row rules.

#include <QString>

#include <cmath>
#include <optional>

namespace wattmere::detail {

// Optional sign and decimal digits (surrounding blanks allowed), within 64 bits.
inline std::optional<qint64> parseDecimalInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A finite decimal floating-point number (surrounding blanks allowed).
inline std::optional<double> parseDecimalNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace wattmere::detail
