#pragma once

// The application's icon as the desktop integration draws it: the PNGs of
// packaging/icons/hicolor compiled into the library.

#include <QByteArray>
#include <QImage>
#include <QList>

namespace wattmere::desktop {

// The icon at every size the library holds, smallest first, each as
// QImage::Format_ARGB32.
QList<QImage> appIconImages();

// The smallest of them at least `size` pixels wide, else the largest.
QImage appIconImage(int size);

// The pixels of `image` as D-Bus icon pixmaps carry them (the "ay" of a
// StatusNotifierItem's a(iiay)): row by row, each pixel 32-bit ARGB in
// network byte order (alpha first), not premultiplied.
QByteArray toNetworkOrderArgb(const QImage &image);

} // namespace wattmere::desktop
