#pragma once

// The origin a screen state built from QML gives its services. Empty means
// the built-in one; tests point a screen at a local server through its state's
// setDefaultOriginForTesting. Each screen (Tag) keeps its own.

#include <QString>

#include <memory>

namespace wattmere {

template<typename Tag>
QString &defaultOrigin()
{
    static QString origin;
    return origin;
}

// A service for `origin`, or for the built-in origin when it is empty.
template<typename Service>
std::unique_ptr<Service> serviceFor(const QString &origin)
{
    return origin.isEmpty() ? std::make_unique<Service>() : std::make_unique<Service>(origin);
}

} // namespace wattmere
