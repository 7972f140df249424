#include "screens/common/live_mode.h"

#include "screens/common/clock.h"
#include "screens/common/format.h"

#include <algorithm>

namespace wattmere {

namespace {

qint64 intervalMs(int screen)
{
    const std::chrono::milliseconds interval = screen == LiveMode::kDashboard ? LiveMode::kDashboardInterval
                                                                              : LiveMode::kPeriodInterval;
    return interval.count();
}

// The wait before the retry after `failedRounds` failed rounds in a row (1 or more).
qint64 retryWaitMs(int failedRounds)
{
    const auto &waits = LiveMode::kRetryWaits;
    const std::size_t step = std::min<std::size_t>(std::size_t(std::max(failedRounds, 1)) - 1, waits.size() - 1);
    return std::chrono::milliseconds(waits[step]).count();
}

} // namespace

LiveMode::LiveMode(StateOf stateOf, QObject *parent)
    : QObject(parent)
    , m_stateOf(std::move(stateOf))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveMode::onTimeout);
}

QDateTime LiveMode::nextRefresh(int screen, const QDateTime &after)
{
    if (!after.isValid())
        return {};
    const qint64 step = intervalMs(screen);
    const qint64 t = after.toMSecsSinceEpoch();
    // Floor division, so that instants before 1970 round the same way.
    const qint64 boundary = (t >= 0 ? t / step : (t - step + 1) / step) * step;
    return QDateTime::fromMSecsSinceEpoch(boundary + step, Qt::UTC);
}

QString LiveMode::updatedTextFor(const QDateTime &at)
{
    if (!at.isValid())
        return {};
    return QStringLiteral("Updated %1").arg(format::date(at.toLocalTime(), QStringLiteral("HH:mm")));
}

void LiveMode::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    follow();
    Q_EMIT enabledChanged();
}

void LiveMode::setScreen(int screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    if (m_enabled)
        follow();
    Q_EMIT screenChanged();
}

// Watches the shown screen's loads and plans its next refresh; off, lets go
// of both.
void LiveMode::follow()
{
    disconnect(m_watched);
    m_timer.stop();
    m_due = {};
    m_retryDue = {};
    m_failedRounds = 0;
    m_wasLoading = false;
    if (m_enabled) {
        QDateTime since;
        if (ScreenState *state = m_stateOf(m_screen)) {
            m_watched = connect(state, &ScreenState::loadsChanged, this, &LiveMode::onLoadsChanged);
            m_wasLoading = state->loading();
            // A screen that shows a failure is tried again after the first wait.
            if (!m_wasLoading && state->failed()) {
                m_failedRounds = 1;
                m_retryDue = clock::nowUtc().addMSecs(retryWaitMs(m_failedRounds));
            }
            since = state->loadedAt();
        }
        // Data loaded before the last boundary is due now (the timer fires at
        // once); a screen that has shown nothing yet waits for the next one.
        plan(since.isValid() ? since : clock::nowUtc());
    }
    updateText();
}

void LiveMode::plan(const QDateTime &after)
{
    m_due = nextRefresh(m_screen, after);
    if (m_retryDue.isValid() && m_retryDue < m_due)
        m_due = m_retryDue;
    arm();
}

// A round of the screen's loads has ended when none runs any more: after a
// failure the retry is planned, after a success the waits start again.
void LiveMode::onLoadsChanged()
{
    const ScreenState *state = m_stateOf(m_screen);
    if (!state)
        return;
    const bool loading = state->loading();
    if (m_wasLoading && !loading) {
        if (state->failed()) {
            ++m_failedRounds;
            m_retryDue = clock::nowUtc().addMSecs(retryWaitMs(m_failedRounds));
            if (m_due.isValid() && m_retryDue < m_due) {
                m_due = m_retryDue;
                arm();
            }
        } else {
            m_failedRounds = 0;
            m_retryDue = {};
        }
    }
    m_wasLoading = loading;
    updateText();
}

void LiveMode::arm()
{
    const qint64 left = clock::nowUtc().msecsTo(m_due);
    const qint64 longest = std::chrono::milliseconds(kLongestWait).count();
    m_timer.start(int(std::clamp<qint64>(left, 0, longest)));
}

void LiveMode::onTimeout()
{
    const QDateTime now = clock::nowUtc();
    if (now < m_due) {
        // Not yet; unless the clock was set back by more than an interval,
        // when the plan starts again from now (a retry too).
        if (now.msecsTo(m_due) > intervalMs(m_screen)) {
            if (m_retryDue.isValid())
                m_retryDue = now.addMSecs(retryWaitMs(m_failedRounds));
            plan(now);
        } else {
            arm();
        }
        return;
    }
    // The retry is used up either way: this refresh is it, or the loads
    // running now plan the next one when they end.
    m_retryDue = {};
    ScreenState *state = m_stateOf(m_screen);
    if (state && !state->loading())
        state->refresh();
    // However late the timer fired, the next refresh is the next boundary
    // after now: one refresh for any number of missed ones.
    plan(now);
}

void LiveMode::updateText()
{
    QString text;
    if (m_enabled) {
        if (const ScreenState *state = m_stateOf(m_screen))
            text = updatedTextFor(state->loadedAt());
    }
    if (text == m_updatedText)
        return;
    m_updatedText = std::move(text);
    Q_EMIT updatedTextChanged();
}

} // namespace wattmere
