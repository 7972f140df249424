// The date picker from the keyboard: the arrow keys move the selected day
// within the range, Page Up / Page Down by a month, Enter confirms.
#include "widgets/date_picker_model.h"

#include <wattmere/qml_plugins.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace wattmere;

// Checks day selection at two levels: first by calling DatePickerModel directly, then by sending
// key events to a real DatePickerDialog loaded from inline QML. Each test function runs once per
// row of the function with the same name plus _data, and reads the row's columns with QFETCH, so
// column names and types must agree in both. The model tests build a fresh model per row, and the
// dialog test a fresh engine and window, so no selection carries over between rows.
class TestDatePickerKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, because the Quick Controls style has to be chosen before
    // any QML that imports the controls is loaded.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void moveSelection_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("moved");
        QTest::newRow("a day back") << "2026-01-01"
                                    << "2026-12-15"
                                    << "2026-12-10" << -1 << "2026-12-09" << true;
        QTest::newRow("a week on, into the next month") << "2026-01-01"
                                                        << "2026-12-15"
                                                        << "2026-11-28" << 7 << "2026-12-05" << true;
        // 2026-12-10 plus 7 would be 2026-12-17, so the move is cut to 2026-12-15. It still counts
        // as moved because the day changed, unlike the next row, which starts on the limit.
        QTest::newRow("a week on, stopped at the last day") << "2026-01-01"
                                                            << "2026-12-15"
                                                            << "2026-12-10" << 7 << "2026-12-15" << true;
        QTest::newRow("on at the last day") << "2026-01-01"
                                            << "2026-12-15"
                                            << "2026-12-15" << 1 << "2026-12-15" << false;
        QTest::newRow("back at the first day") << "2026-01-01"
                                               << "2026-12-15"
                                               << "2026-01-01" << -7 << "2026-01-01" << false;
        // 2024 is a leap year, so the day after 28 February is the 29th.
        QTest::newRow("no limits") << ""
                                   << ""
                                   << "2024-02-28" << 1 << "2024-02-29" << true;
    }

    void moveSelection()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initial);
        QFETCH(int, days);
        QFETCH(QString, expected);
        QFETCH(bool, moved);
        DatePickerModel model;
        model.reset(first, last, initial);
        // Attached after reset(), so that only signals from the move itself are counted.
        QSignalSpy selection(&model, &DatePickerModel::selectionChanged);
        QCOMPARE(model.moveSelection(days), moved);
        QCOMPARE(model.selectedDateText(), expected);
        // A move that leaves the day where it was must also stay silent.
        QCOMPARE(selection.size(), moved ? 1 : 0);
        QCOMPARE(model.month(), DatePickerModel::parse(expected).month());
    }

    void moveSelectionMonths_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("moved");
        QTest::newRow("a month back") << "2026-12-10" << -1 << "2026-11-10" << true;
        // February 2026 has no 31st, so the day drops to the 28th rather than spilling into March.
        QTest::newRow("to a shorter month") << "2026-03-31" << -1 << "2026-02-28" << true;
        QTest::newRow("across the year") << "2026-01-20" << -1 << "2025-12-20" << true;
        // A month back would be 2024-12-20, before the range, so the selection lands on 2025-01-01
        // and still reports a move.
        QTest::newRow("stopped at the first day") << "2025-01-20" << -1 << "2025-01-01" << true;
        QTest::newRow("stopped at the last day") << "2026-11-20" << 1 << "2026-12-15" << true;
        QTest::newRow("on at the last day") << "2026-12-15" << 1 << "2026-12-15" << false;
    }

    void moveSelectionMonths()
    {
        QFETCH(QString, initial);
        QFETCH(int, months);
        QFETCH(QString, expected);
        QFETCH(bool, moved);
        DatePickerModel model;
        model.reset(QStringLiteral("2025-01-01"), QStringLiteral("2026-12-15"), initial);
        QCOMPARE(model.moveSelectionMonths(months), moved);
        QCOMPARE(model.selectedDateText(), expected);
        QCOMPARE(model.month(), DatePickerModel::parse(expected).month());
    }

    // Keys pressed in the open dialog, then Enter: the day picked.
    void keysInTheDialog_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("picked");
        // Key_Enter is the keypad key; the other rows confirm with Key_Return, so both are
        // covered.
        QTest::newRow("Enter alone") << QList<int>{Qt::Key_Enter} << "2026-12-10";
        QTest::newRow("left") << QList<int>{Qt::Key_Left, Qt::Key_Return} << "2026-12-09";
        // Up moves a week and Right a day: 12-10, 12-03, 11-26, then 11-27.
        QTest::newRow("up, up, right") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Return}
                                       << "2026-11-27";
        QTest::newRow("down stops at the last day") << QList<int>{Qt::Key_Down, Qt::Key_Return} << "2026-12-15";
        QTest::newRow("page up, then left") << QList<int>{Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Return} << "2026-11-09";
        QTest::newRow("page down stops at the last day")
            << QList<int>{Qt::Key_PageDown, Qt::Key_Return} << "2026-12-15";
    }

    void keysInTheDialog()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, picked);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Wattmere.Widgets
            ApplicationWindow {
                width: 480; height: 640; visible: true
                property alias picker: picker
                DatePickerDialog {
                    id: picker
                    firstDate: "2026-01-01"; lastDate: "2026-12-15"; initialDate: "2026-12-10"
                }
            })",
                          QUrl());
        // The caller owns the created object. Declared after the engine and component, it is
        // destroyed before them. A QML error gives null, and the next check prints the reason.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *picker = root->property("picker").value<QObject *>();
        // The picker is held as a plain QObject, so its signal is named by string instead of by
        // member pointer.
        QSignalSpy pickedSpy(picker, SIGNAL(picked(QString)));
        QMetaObject::invokeMethod(picker, "open");
        // A popup reports opened only once its enter transition has finished, hence the polling.
        QTRY_VERIFY(picker->property("opened").toBool());
        // Key events go to the item with active focus, so the grid must hold it before any key is
        // sent.
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("pickerGrid"));

        for (int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        // Exactly one signal: the movement keys must not pick by themselves. This also guards the
        // first() calls below against an empty list.
        QCOMPARE(pickedSpy.size(), 1);
        QCOMPARE(pickedSpy.first().first().toString(), picked);
        // The popup stays visible during its exit transition, so closing is polled too.
        QTRY_VERIFY(!picker->property("visible").toBool());
    }
};

QTEST_MAIN(TestDatePickerKeys)
#include "tst_date_picker_keys.moc"
