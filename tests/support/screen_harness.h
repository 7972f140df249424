#pragma once

// A screen's view shown in an offscreen window over a state the test made,
// and pictures of it for looking at by eye.
//
//     DemandState state(Services::allAt(m_sim->origin()));
//     auto view = showScreen(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Demand/DemandScreen.qml"), &state);
//     QVERIFY(view->rootObject());
//     snapshot(*view, QStringLiteral("demand-today"));
//
// The test links the QML modules (wattmere_add_test ... QML) and includes
// <wattmere/qml_plugins.h>.

#include <QQuickView>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace wattmere::test {

// Loads `qmlUrl` with `state` as its `screenState`, sized to `size` on the
// application's background colour, and shows it. A QML error is printed; the
// view then has no root object.
std::unique_ptr<QQuickView> showScreen(const QString &qmlUrl, QObject *state, QSize size = QSize(1000, 760));

// Saves the window as {WATTMERE_SCREENSHOT_DIR}/{name}.png once its
// animations have run, when that variable is set; does nothing otherwise.
void snapshot(QQuickWindow &window, const QString &name);

// The StatCards (objectName "card_…") of a cards row, as "label: value".
QStringList cardTexts(QQuickItem *row);

} // namespace wattmere::test
