#pragma once

// Texts for the fixed buffers of the Windows shell's structures (the tip,
// the balloon's title and text of NOTIFYICONDATAW).

#include <QString>

namespace wattmere::desktop {

// `text` as it fits a buffer of `capacity` UTF-16 units that ends with a
// zero: at most capacity - 1 units. A text that has to be cut ends with "…"
// and is never cut inside a surrogate pair.
QString fitToBuffer(const QString &text, qsizetype capacity);

} // namespace wattmere::desktop
