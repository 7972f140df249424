// What the desktop integration computes the same way on every platform: the
// texts cut to the Windows shell's buffers, and the icon's pixels as D-Bus
// icon pixmaps carry them.

#include "desktop/desktop_icon.h"
#include "desktop/fixed_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDesktopParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitToBuffer_data();
    void fitToBuffer();
    void networkOrderPixels();
    void iconSizes_data();
    void iconSizes();
};

void TestDesktopParts::fitToBuffer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("fitted");

    const QString pound = u"£"_s;
    // U+1F50C (electric plug): one pair of surrogates.
    const QString plug = QString::fromUcs4(U"\U0001F50C");
    QTest::newRow("fits") << u"Wind 12.4 GW"_s << 128 << u"Wind 12.4 GW"_s;
    QTest::newRow("fills the buffer") << u"abcd"_s << 5 << u"abcd"_s;
    QTest::newRow("one too long") << u"abcde"_s << 5 << u"abc…"_s;
    QTest::newRow("lines kept") << u"Demand\nWind"_s << 12 << u"Demand\nWind"_s;
    QTest::newRow("not a half pair") << (u"abc"_s + plug + u"d"_s) << 6 << u"abc…"_s;
    QTest::newRow("a whole pair") << (u"ab"_s + plug + u"cd"_s) << 6 << (u"ab"_s + plug + u"…"_s);
    QTest::newRow("room for the ellipsis only") << (pound + pound) << 2 << u"…"_s;
    QTest::newRow("no room") << u"abc"_s << 1 << QString();
    QTest::newRow("empty") << QString() << 64 << QString();
}

void TestDesktopParts::fitToBuffer()
{
    QFETCH(QString, text);
    QFETCH(int, capacity);
    QFETCH(QString, fitted);
    const QString result = wattmere::desktop::fitToBuffer(text, capacity);
    QCOMPARE(result, fitted);
    QVERIFY(result.size() <= qMax(0, capacity - 1));
}

void TestDesktopParts::networkOrderPixels()
{
    // Two pixels of known colours, one half see-through: alpha, red, green,
    // blue of each, not premultiplied, whatever the machine's byte order.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0x12, 0x34, 0x56, 0xff));
    image.setPixel(1, 0, qRgba(0xc0, 0x80, 0x40, 0x80));
    QCOMPARE(wattmere::desktop::toNetworkOrderArgb(image),
             QByteArray::fromHex("ff123456"
                                 "80c08040"));

    // Another format is converted first; rows follow each other.
    QImage rgb(1, 2, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(1, 2, 3));
    rgb.setPixel(0, 1, qRgb(4, 5, 6));
    QCOMPARE(wattmere::desktop::toNetworkOrderArgb(rgb),
             QByteArray::fromHex("ff010203"
                                 "ff040506"));
}

void TestDesktopParts::iconSizes_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("given");

    QTest::newRow("exact") << 16 << 16;
    QTest::newRow("between: the larger") << 20 << 24;
    QTest::newRow("larger than all: the largest") << 256 << 64;
    QTest::newRow("smaller than all: the smallest") << 8 << 16;
}

void TestDesktopParts::iconSizes()
{
    QFETCH(int, asked);
    QFETCH(int, given);
    QList<int> sizes;
    for (const QImage &image : wattmere::desktop::appIconImages())
        sizes.append(image.width());
    QCOMPARE(sizes, QList<int>({16, 24, 32, 48, 64}));
    const QImage image = wattmere::desktop::appIconImage(asked);
    QCOMPARE(image.width(), given);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
}

QTEST_MAIN(TestDesktopParts)
#include "tst_desktop_parts.moc"
