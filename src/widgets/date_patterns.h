#pragma once

#include <QString>

namespace wattmere::format {

// The date patterns of the whole application: kIsoDate in query texts, keys,
// the date picker's texts and file names ("2026-12-15"), kShownDate where a
// screen shows a day ("15 Dec 2026"). Here, below the screens, so that the
// date picker and the screens (screens/common/format.h) write the same.
inline const QString kIsoDate = QStringLiteral("yyyy-MM-dd");
inline const QString kShownDate = QStringLiteral("dd MMM yyyy");

} // namespace wattmere::format
