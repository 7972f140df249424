#include "fixed_text.h"

namespace wattmere::desktop {

QString fitToBuffer(const QString &text, qsizetype capacity)
{
    const qsizetype room = capacity - 1;
    if (room <= 0)
        return {};
    if (text.size() <= room)
        return text;
    const QChar ellipsis(0x2026);
    qsizetype kept = room - 1;
    // The low half of a pair would be left behind: keep neither half.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + ellipsis;
}

} // namespace wattmere::desktop
