#pragma once

#include "screens/common/screen_state.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <functional>

namespace wattmere {

// Live mode keeps the shown screen current. Off (the default) nothing
// refreshes by itself. On, the shown screen is refreshed when its data is due:
// the Dashboard at each 5-minute boundary (:00, :05, … as FUELINST publishes
// a reading every 5 minutes), every other screen at each settlement-period
// boundary (:00 and :30). A screen whose data is already older than that
// (loaded before the last boundary) is refreshed at once when live mode is
// turned on or the screen is shown (how old its data is: the state's
// loadedAt). A refresh is never started while any of the screen's loads is
// still running: that boundary is skipped. After a
// long gap (the machine slept, the clock jumped) the screen is refreshed
// once, then the plan starts again from the time of that refresh.
//
// When the screen's loads end and one of them failed, the screen is tried
// again sooner than its next boundary: 1 minute after the failure, then 2,
// then every 5 minutes, until its loads succeed (or the boundary comes
// first). A retry, like a boundary, never starts while a load runs.
//
// Time is read only through clock::nowUtc(). The timer never waits longer
// than kLongestWait before comparing the clock with the due time again, so a
// wake from sleep (during which a timer's own clock may stand still) is
// noticed within that time.
class LiveMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Live mode is made with the screens' states")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // The destination shown (its index in the navigation bar); the shell sets it.
    Q_PROPERTY(int screen READ screen WRITE setScreen NOTIFY screenChanged)
    // "Updated HH:mm" in local time: when the shown screen's data was loaded
    // (its state's loadedAt). Empty while off or before the screen has loaded.
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY updatedTextChanged)

public:
    // The Dashboard's index in the navigation bar.
    static constexpr int kDashboard = 0;
    static constexpr std::chrono::minutes kDashboardInterval{5};
    static constexpr std::chrono::minutes kPeriodInterval{30};
    static constexpr std::chrono::seconds kLongestWait{60};
    // The waits before retrying a screen whose loads failed, one per failed
    // round in a row; the last repeats.
    static constexpr std::array<std::chrono::minutes, 3> kRetryWaits{std::chrono::minutes(1), std::chrono::minutes(2),
                                                                     std::chrono::minutes(5)};

    // The screens' states by destination index (null for none); asked only
    // while live mode is on, and only for the shown screen.
    using StateOf = std::function<ScreenState *(int screen)>;

    explicit LiveMode(StateOf stateOf, QObject *parent = nullptr);

    // The first refresh boundary of `screen` strictly after `after`: the next
    // whole 5 minutes of UTC for the Dashboard, the next half hour for the
    // others. GB's clock changes move local time by whole hours, so these are
    // the local boundaries too.
    static QDateTime nextRefresh(int screen, const QDateTime &after);
    // "Updated HH:mm" of `at` in local time; empty for an invalid time.
    static QString updatedTextFor(const QDateTime &at);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int screen() const { return m_screen; }
    void setScreen(int screen);
    QString updatedText() const { return m_updatedText; }
    // When the shown screen is next refreshed; invalid while off.
    QDateTime due() const { return m_due; }

Q_SIGNALS:
    void enabledChanged();
    void screenChanged();
    void updatedTextChanged();

private:
    void follow();
    void plan(const QDateTime &after);
    void arm();
    void onTimeout();
    void onLoadsChanged();
    void updateText();

    StateOf m_stateOf;
    bool m_enabled = false;
    int m_screen = kDashboard;
    QString m_updatedText;
    QDateTime m_due;
    QDateTime m_retryDue;   // when a screen whose loads failed is tried again; invalid when none is due
    int m_failedRounds = 0; // rounds of the shown screen's loads that ended in a failure, in a row
    bool m_wasLoading = false;
    QTimer m_timer;
    QMetaObject::Connection m_watched;
};

} // namespace wattmere
