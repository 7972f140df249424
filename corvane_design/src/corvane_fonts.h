#pragma once

#include <QString>

namespace corvane {

// Registers the bundled icon font with the application. Returns the family
// name ("Material Icons"), or an empty text when the font could not be loaded.
QString registerIconFont();

// Registers the bundled text font and makes it the application's font (its
// size left as the platform sets it), so that text looks the same on every
// platform. Returns the family name ("DejaVu Sans"), or an empty text when
// the font could not be loaded (the platform's font then stays).
QString registerTextFont();

} // namespace corvane
