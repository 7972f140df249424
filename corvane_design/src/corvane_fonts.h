#pragma once

#include <QString>

namespace corvane {

// Registers the bundled icon font with the application. Returns the family
// name ("Material Icons"), or an empty text when the font could not be loaded.
QString registerIconFont();

} // namespace corvane
