#pragma once

#include <QString>

#include <exception>

namespace wattmere {

// The text an error view shows for a failed load: a BmrsException's own
// message, "Failed to load data" for anything else.
QString errorMessageFor(const std::exception_ptr &error);

} // namespace wattmere
