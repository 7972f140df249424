#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

namespace wattmere {

// Builds asynchronous QML (the screens not shown, built after the shown one
// has its content) in slices of a few milliseconds, one slice per turn of the
// event loop while there is anything to build. Input, network replies and
// frames are handled between slices, so none waits for more than a slice,
// and the building goes on at full speed when nothing else is waiting.
// (Qt Quick's own controller builds only in a third of each frame's time.)
class SlicedIncubationController : public QObject, public QQmlIncubationController
{
public:
    explicit SlicedIncubationController(int sliceMs, QObject *parent = nullptr);

    // The longest slice so far, in milliseconds: a slice ends at the first
    // object boundary after its time is up, so one object can stretch it.
    double longestSliceMs() const { return double(m_longestSliceNs) / 1e6; }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void slice();

    int m_sliceMs;
    QTimer m_timer;
    qint64 m_longestSliceNs = 0;
};

} // namespace wattmere
