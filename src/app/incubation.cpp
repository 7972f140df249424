#include "incubation.h"

#include <QElapsedTimer>

#include <algorithm>

namespace wattmere {

SlicedIncubationController::SlicedIncubationController(int sliceMs, QObject *parent)
    : QObject(parent)
    , m_sliceMs(sliceMs)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlicedIncubationController::slice);
}

void SlicedIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_timer.isActive())
        m_timer.start();
}

void SlicedIncubationController::slice()
{
    QElapsedTimer elapsed;
    elapsed.start();
    incubateFor(m_sliceMs);
    m_longestSliceNs = std::max(m_longestSliceNs, elapsed.nsecsElapsed());
    if (incubatingObjectCount() == 0)
        m_timer.stop();
}

} // namespace wattmere
