// The power source guide (see power_source_guide.h): turns the sections of
// power_source_guide.json into the guide's list items.
//
// The resource holds {"title", "sections": [{"heading", "note"?,
// "entries"?: [{code, summary, description, bullets}], "links"?: [{code,
// name, country, capacity, description}]}]}; a section's rows follow its
// heading in that order: note, entries, links.
#include "power_source_guide.h"

#include "widgets/fuel_colour.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace wattmere {

namespace {

const QString kGuideResource = QStringLiteral(":/qt/qml/Wattmere/Screens/Generation/power_source_guide.json");

struct Guide
{
    QString title;
    QList<GuideItem> items;
};

GuideItem textItem(const QString &kind, const QString &text)
{
    return {.kind = kind, .text = text};
}

GuideItem entryItem(const QJsonObject &entry)
{
    const QString code = entry.value(QLatin1String("code")).toString();
    QStringList bullets;
    for (const QJsonValue bullet : entry.value(QLatin1String("bullets")).toArray())
        bullets.append(bullet.toString());
    return {.kind = QStringLiteral("entry"),
            .code = code,
            .colour = QColor::fromRgba(FuelColour::forTypeRgb(code)),
            .title = FuelColour::labelForType(code),
            .summary = entry.value(QLatin1String("summary")).toString(),
            .description = entry.value(QLatin1String("description")).toString(),
            .bullets = bullets};
}

GuideItem interconnectorItem(const QJsonObject &link)
{
    const QString code = link.value(QLatin1String("code")).toString();
    return {.kind = QStringLiteral("interconnector"),
            .code = code,
            .colour = QColor::fromRgba(FuelColour::forTypeRgb(code)),
            .title = link.value(QLatin1String("name")).toString() + QStringLiteral(" — ")
                + link.value(QLatin1String("country")).toString(),
            .subtitle = code + QStringLiteral("  ·  ") + link.value(QLatin1String("capacity")).toString(),
            .description = link.value(QLatin1String("description")).toString()};
}

Guide readGuide()
{
    QFile file(kGuideResource);
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT_X(opened, "PowerSourceGuide", "the guide's resource is missing");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    Q_ASSERT_X(!opened || (error.error == QJsonParseError::NoError && document.isObject()), "PowerSourceGuide",
               "the guide's resource does not read");
    const QJsonObject root = document.object();

    Guide guide;
    guide.title = root.value(QLatin1String("title")).toString();
    for (const QJsonValue sectionValue : root.value(QLatin1String("sections")).toArray()) {
        const QJsonObject section = sectionValue.toObject();
        guide.items.append(textItem(QStringLiteral("section"), section.value(QLatin1String("heading")).toString()));
        if (section.contains(QLatin1String("note")))
            guide.items.append(textItem(QStringLiteral("note"), section.value(QLatin1String("note")).toString()));
        for (const QJsonValue entry : section.value(QLatin1String("entries")).toArray())
            guide.items.append(entryItem(entry.toObject()));
        for (const QJsonValue link : section.value(QLatin1String("links")).toArray())
            guide.items.append(interconnectorItem(link.toObject()));
    }
    return guide;
}

const Guide &guide()
{
    static const Guide read = readGuide();
    return read;
}

} // namespace

PowerSourceGuide::PowerSourceGuide(QObject *parent)
    : QObject(parent)
    , m_items(new RowList<GuideItem>(this))
{
    m_items->setRows(itemList());
}

const QList<GuideItem> &PowerSourceGuide::itemList()
{
    return guide().items;
}

QString PowerSourceGuide::title()
{
    return guide().title;
}

qreal PowerSourceGuide::dragged(qreal size, qreal dy, qreal height)
{
    if (!(height > 0))
        return std::clamp(size, minSize(), maxSize());
    return std::clamp(size - dy / height, minSize(), maxSize());
}

} // namespace wattmere
