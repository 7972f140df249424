#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wattmere {

// The day a screen shows and how the user moves it: what a date bar
// (PageDateBar.qml, HALD's SIP date line) shows and does. A state owns one
// per day it shows, exposes it as a constant property and loads that day
// whenever it changes. Connected in the state's constructor, the state's
// handler runs before anyone else hears of the new day, so a view never
// shows the previous day's data under it.
//
// The day moves one calendar day back or forward, or to a date picked. Going
// back is never limited (days before the first pickable one stay
// reachable); going forward stops on today, by the UTC or the local
// calendar (`Stop`), or never. A day with a first pickable date is also
// picked from a calendar that runs from it to today's UTC date.
class DayCursor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's day belongs to its state")
    // format::kShownDate ("15 Dec 2026"): the date bar's text.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // format::kIsoDate ("2026-12-15"): the key of the content shown for it.
    Q_PROPERTY(QString key READ key NOTIFY changed)
    Q_PROPERTY(bool previousEnabled READ previousEnabled NOTIFY changed)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY changed)
    // Whether the day is also picked from a calendar; the picker's range and
    // the day it opens on, kIsoDate texts. The last is today's UTC date, read
    // from the clock whenever it is asked for.
    Q_PROPERTY(bool pickable READ pickable CONSTANT)
    Q_PROPERTY(QString firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QString lastDate READ lastDate NOTIFY changed)
    Q_PROPERTY(QString initialDate READ initialDate NOTIFY changed)

public:
    // Where next() stops: on today's UTC date, on today's local date
    // (clock::nowLocal), or nowhere.
    enum class Stop { UtcToday, LocalToday, Never };

    struct Options
    {
        Stop stop = Stop::UtcToday;
        // The picker's first day; none: the day has no picker.
        QDate firstPickable;
    };

    DayCursor(QDate day, Options options, QObject *parent = nullptr);

    QDate date() const { return m_day; }
    QString text() const;
    QString key() const;
    bool previousEnabled() const { return true; }
    bool nextEnabled() const;
    bool pickable() const { return m_options.firstPickable.isValid(); }
    QString firstDate() const;
    QString lastDate() const;
    QString initialDate() const { return key(); }

    // The day before; never limited.
    Q_INVOKABLE void previous();
    // The day after; does nothing while nextEnabled is false.
    Q_INVOKABLE void next();
    // Shows `date` (also the day shown: it is loaded again); an invalid date
    // changes nothing. The picker offers only its range, but a date outside
    // it is shown as given.
    void pick(QDate date);
    // The same with a kIsoDate text; a text that is not one changes nothing.
    Q_INVOKABLE void pick(const QString &date);

    // Whether `day` is today as `stop` counts it (never for Stop::Never).
    static bool isToday(QDate day, Stop stop);

Q_SIGNALS:
    void changed();

private:
    void moveTo(QDate day);

    QDate m_day;
    Options m_options;
};

} // namespace wattmere
