#pragma once

#include "screens/common/screen_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace wattmere {

class ScreenStates;

// One destination of the navigation bar: what the bar shows of it, its
// screen's view, and its state among the window's ScreenStates.
struct Destination
{
    // Its state's ScreenStates property and the stem of the object names of
    // its slot and its view ("windSlot", "windScreen").
    QString name;
    // The bar's text and accessible name ("Wind").
    QString label;
    // The icon while not selected and while selected (Material Icons names).
    QString icon;
    QString selectedIcon;
    // The screen's view, a QML file of the screen's module; it takes the
    // state as `screenState` and the window's live mode as `liveMode`.
    QUrl view;
    // Its state in `states`, made if need be.
    ScreenState *(*state)(ScreenStates &states) = nullptr;
};

// The six destinations in the navigation bar's order, which is also the
// order of Ctrl+1 … Ctrl+6, of live mode's screen index and of the
// screenshots' numbers.
const QList<Destination> &destinations();

} // namespace wattmere
