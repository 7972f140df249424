/*
 * Loads and stores alert choices in a QSettings store, under keys built from the kind's id and the
 * entry's name. read() starts from the defaults and replaces only what passes its tests, while the
 * two write methods each store one entry and sync at once. Reader and writers share keyOf(), so
 * changing it would leave values saved earlier unread.
 */
#include "alerts/alert_settings.h"

#include <QSettings>
#include <QVariant>

namespace wattmere::alerts {

namespace {

QString keyOf(AlertKind kind, const QString &name)
{
    return QStringLiteral("alerts/%1/%2").arg(kindInfo(kind).id, name);
}

const QString kEnabled = QStringLiteral("enabled");

// Only a boolean, or the texts "true" and "false" (as an INI file and the
// registry hold one), is a choice; anything else is off.
bool readEnabled(const QVariant &value)
{
    // QVariant's own conversion would also turn a text such as "yes" into true.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.typeId() == QMetaType::QString && value.toString() == u"true";
}

} // namespace

AlertSettings::AlertSettings()
    : m_settings(std::make_unique<QSettings>())
{
}

AlertSettings::AlertSettings(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

AlertSettings::~AlertSettings() = default;

AlertChoices AlertSettings::read() const
{
    AlertChoices choices = defaultChoices();
    for (const KindInfo &info : kinds()) {
        AlertChoice &choice = choices[std::size_t(info.kind)];
        // A missing entry gives an invalid QVariant, which reads as off.
        choice.enabled = readEnabled(m_settings->value(keyOf(info.kind, kEnabled)));
        for (int i = 0; i < int(info.thresholds.size()); ++i) {
            bool ok = false;
            const double value = m_settings->value(keyOf(info.kind, info.thresholds[i].key)).toDouble(&ok);
            if (ok && isValidThreshold(info.kind, i, value))
                choice.thresholds[std::size_t(i)] = value;
        }
    }
    return choices;
}

void AlertSettings::writeEnabled(AlertKind kind, bool enabled)
{
    m_settings->setValue(keyOf(kind, kEnabled), enabled);
    m_settings->sync();
}

void AlertSettings::writeThreshold(AlertKind kind, int index, double value)
{
    const KindInfo &info = kindInfo(kind);
    // Only the index is checked here; read() tests the range when it loads the value.
    if (index < 0 || index >= info.thresholds.size())
        return;
    m_settings->setValue(keyOf(kind, info.thresholds[index].key), value);
    m_settings->sync();
}

} // namespace wattmere::alerts
