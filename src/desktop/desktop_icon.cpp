/*
 * Loads the icon's PNGs from the compiled-in resources, picks one by width and turns an image into
 * the byte order D-Bus pixmaps use.
 */
#include "desktop_icon.h"

#include <QtEndian>

#include <array>

namespace wattmere::desktop {

QList<QImage> appIconImages()
{
    static const std::array<int, 5> kSizes{16, 24, 32, 48, 64};
    QList<QImage> images;
    for (const int size : kSizes) {
        QImage image(QStringLiteral(":/wattmere/desktop/%1x%1/apps/wattmere.png").arg(size));
        // A size whose resource does not load is skipped, so the list can be shorter than kSizes,
        // or empty.
        if (!image.isNull())
            images.append(image.convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

QImage appIconImage(int size)
{
    const QList<QImage> images = appIconImages();
    for (const QImage &image : images) {
        // The first match is the smallest because kSizes ascends: with all sizes loaded, 20 gives
        // the 24 pixel image and 100 falls through to 64.
        if (image.width() >= size)
            return image;
    }
    return images.isEmpty() ? QImage() : images.last();
}

QByteArray toNetworkOrderArgb(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes(qsizetype(argb.width()) * argb.height() * 4, Qt::Uninitialized);
    char *out = bytes.data();
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Opaque red, 0xffff0000, is written as ff ff 00 00 on any host byte order.
            qToBigEndian<quint32>(row[x], out);
            out += 4;
        }
    }
    return bytes;
}

} // namespace wattmere::desktop
