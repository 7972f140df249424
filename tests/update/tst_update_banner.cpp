/*
 * Loads a small QML window with the update banner above a header, puts an UpdateService into
 * chosen states and checks which strip or dialog appears. State travels from the service's setters
 * through QML into items found by object name; clicks travel back through the buttons into the
 * service. The tests that need a window build a Scene of their own, so no state carries over
 * between them. Scene::load() must succeed before items are looked up, because the window pointer
 * is null until then. After a change, a test gives the event loop time, with settle() or a QTRY_
 * check, before it compares. The percent texts are checked by direct calls, without a window.
 */
#include "quick_finders.h"
#include "update_banner.h"
#include "update_service.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name, or the linker may leave them out and the scene's
// import of their module fails at run time.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_UpdateCheckerPlugin)

using namespace corvane;

namespace {

// The Column stacks the banner directly above the header with no spacing, so the header's y equals
// the banner's height; the layout checks rest on that. The name theService is resolved through the
// context property that load() sets.
const char *kScene = R"(
import QtQuick
import QtQuick.Controls
import Corvane.UpdateChecker

ApplicationWindow {
    width: 720
    height: 480
    visible: true
    Column {
        anchors.fill: parent
        UpdateBanner { objectName: "banner"; service: theService }
        Rectangle { objectName: "header"; width: parent.width; height: 77; color: "#203040" }
    }
}
)";

} // namespace

// The update banner and the forced-update dialog, loaded offscreen and
// driven through a service of their own.
class TestUpdateBanner : public QObject
{
    Q_OBJECT

    struct Scene
    {
        // Declared before the engine so that it is destroyed after it: the QML objects refer to
        // this service until the engine is gone.
        UpdateService service{UpdateService::Environment{}};
        QQmlApplicationEngine engine;
        // Owned by the engine as its root object; null until load() has succeeded.
        QQuickWindow *window = nullptr;

        // Returns false when the QML does not load, the root is not a window, or the window is not
        // exposed in time. Callers wrap it in QVERIFY, which ends the test function before the
        // null window can be used.
        bool load()
        {
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            // Must come before loadData, since the scene's binding to theService is evaluated
            // while it loads.
            engine.rootContext()->setContextProperty(QStringLiteral("theService"), &service);
            engine.loadData(kScene, QUrl(QStringLiteral("qrc:/update-test/Scene.qml")));
            // A scene with a QML error leaves no root object, so the count is 0 here.
            if (engine.rootObjects().size() != 1)
                return false;
            window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
            return window && QTest::qWaitForWindowExposed(window);
        }

        // Items of the whole window, popups included.
        QList<QQuickItem *> all(const QString &name) const
        {
            return wattmere::test::findAll(window->contentItem(),
                                           [&](QQuickItem *i) { return i->objectName() == name; });
        }
        QQuickItem *item(const QString &name) const { return wattmere::test::findNamed(*window, name); }
        // Counts items that are effectively visible: an item inside a hidden parent adds 0. Two
        // open dialogs would give 2, which is how the tests tell a duplicate from a single one.
        int visibleCount(const QString &name) const
        {
            int n = 0;
            for (QQuickItem *i : all(name))
                n += i->isVisible();
            return n;
        }
        bool shown(const QString &name) const { return visibleCount(name) > 0; }
        // A missing item reads as an empty string, so a comparison with a non-empty text fails
        // without a null dereference.
        QString text(const QString &name) const
        {
            QQuickItem *i = item(name);
            return i ? i->property("text").toString() : QString();
        }
        // The press goes to the window at the item's position, not to the item itself, so it
        // passes through normal event delivery. A missing item fails the test and sends no click.
        void click(const QString &name) const
        {
            QQuickItem *i = item(name);
            QVERIFY(i);
            QTest::mouseClick(window, Qt::LeftButton, {}, wattmere::test::centreOf(i));
        }
        // A fixed wait suits checks that something does not appear or stays single; a QTRY_ check
        // would pass at once, before a late change could show.
        void settle() const
        {
            QTest::qWait(50); // let Qt.callLater and rebuilds run
        }
    };

private Q_SLOTS:
    // The style has to be chosen before the first Qt Quick Controls QML is loaded, and
    // initTestCase runs ahead of every scene.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // The service is left as constructed. The banner must take no room at all, so the header stays
    // at y 0.
    void nothingWhileUpToDate()
    {
        Scene scene;
        QVERIFY(scene.load());
        scene.settle();
        QCOMPARE(scene.item("banner")->height(), 0.0);
        QVERIFY(!scene.shown("updateStrip"));
        QCOMPARE(scene.item("header")->y(), 0.0);
        QVERIFY(!scene.shown("forcedUpdateDialogText"));
    }

    // Each row is one service state and the strip expected for it. In rows with stripShown false
    // the message and colour cells are not read, because strip() returns first.
    void strip_data()
    {
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<bool>("stripShown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");  // "" when the action is hidden
        QTest::addColumn<QString>("percent"); // "" when no progress is shown
        QTest::addColumn<QString>("colour");

        // An invalid QVariant means that strip() leaves the setter uncalled. It differs from
        // QVariant(0.0), which is valid and stands for a download that has just begun.
        const QVariant none;
        QTest::newRow("newer build") << UpdateStatus::windowsUpdate << false << none << none << true
                                     << "A new version is available to install."
                                     << "Update"
                                     << ""
                                     << "#1565c0";
        QTest::newRow("failed attempt") << UpdateStatus::windowsUpdate << false << none
                                        << QVariant("Update failed: Exception: Installer download returned 404") << true
                                        << "Update failed: Exception: Installer download returned 404"
                                        << "Retry"
                                        << ""
                                        << "#c62828";
        // 0.456 is 45.6 percent, shown as 46%. While progress is set the action is hidden, hence
        // the empty action cell.
        QTest::newRow("downloading 0.456") << UpdateStatus::windowsUpdate << false << QVariant(0.456) << none << true
                                           << "A new version is available to install."
                                           << ""
                                           << "46%"
                                           << "#1565c0";
        // Zero progress still counts as a download: the strip shows 0% and hides the action, as it
        // would not with no progress set.
        QTest::newRow("download starting") << UpdateStatus::windowsUpdate << false << QVariant(0.0) << none << true
                                           << "A new version is available to install."
                                           << ""
                                           << "0%"
                                           << "#1565c0";
        // An error alone does not bring up the strip; the status has to call for an update as
        // well.
        QTest::newRow("up to date with an old error")
            << UpdateStatus::upToDate << false << none << QVariant("x") << false << ""
            << ""
            << ""
            << "";
        // When forced, the dialog takes over, so neither the pending update nor the error may open
        // the strip.
        QTest::newRow("forced: no strip")
            << UpdateStatus::windowsUpdate << true << none << QVariant("Update failed: y") << false << ""
            << ""
            << ""
            << "";
    }

    // The state is applied after the scene has loaded, so this also checks that the banner follows
    // changes. The message and colour columns are not fetched here because QTEST looks them up by
    // name.
    void strip()
    {
        QFETCH(UpdateStatus, status);
        QFETCH(bool, forced);
        QFETCH(QVariant, progress);
        QFETCH(QVariant, error);
        QFETCH(bool, stripShown);
        QFETCH(QString, action);
        QFETCH(QString, percent);

        Scene scene;
        QVERIFY(scene.load());
        scene.service.setStatus(status);
        scene.service.setForced(forced);
        if (progress.isValid())
            scene.service.setProgress(progress.toDouble());
        if (error.isValid())
            scene.service.setError(error.toString());
        scene.settle();

        QCOMPARE(scene.shown("updateStrip"), stripShown);
        QQuickItem *banner = scene.item("banner");
        // The strip sits above the header and never covers it.
        QCOMPARE(scene.item("header")->y(), banner->height());
        // A hidden strip must also give up its height, otherwise an empty gap would stay above the
        // header.
        if (!stripShown) {
            QCOMPARE(banner->height(), 0.0);
            return;
        }
        QVERIFY(banner->height() > 0);
        QTEST(scene.text("updateStripMessage"), "message");
        QCOMPARE(scene.shown("updateStripAction"), !action.isEmpty());
        if (!action.isEmpty())
            QCOMPARE(scene.text("updateStripAction"), action);
        // Spinner and percentage appear together, and just in the rows that expect a percentage.
        QCOMPARE(scene.shown("updateStripSpinner"), !percent.isEmpty());
        QCOMPARE(scene.shown("updateStripPercent"), !percent.isEmpty());
        if (!percent.isEmpty())
            QCOMPARE(scene.text("updateStripPercent"), percent);
        // QColor::name() gives lower-case #rrggbb, so the colour column has to be written that
        // way.
        QTEST(scene.item("updateStrip")->property("color").value<QColor>().name(), "colour");
    }

    // "Update" runs performUpdate: without a loaded manifest that fails, and
    // the strip turns red with "Retry", which tries again.
    void buttonsRunTheUpdate()
    {
        Scene scene;
        QVERIFY(scene.load());
        scene.service.setStatus(UpdateStatus::windowsUpdate);
        scene.settle();
        QCOMPARE(scene.text("updateStripAction"), QStringLiteral("Update"));

        // Created after the setup, so it counts just the changes that the clicks cause.
        QSignalSpy errors(&scene.service, &UpdateService::errorChanged);
        scene.click("updateStripAction");
        QTRY_COMPARE(scene.text("updateStripMessage"), UpdateService::noReleaseMessage());
        QCOMPARE(scene.text("updateStripAction"), QStringLiteral("Retry"));
        // One change: the error was unset before the first attempt, so only setting it is
        // signalled.
        QCOMPARE(errors.size(), 1);

        scene.click("updateStripAction");
        // The first attempt gave 1 signal and the retry adds 2, which makes 3. The message is the
        // same after both attempts, so the count, not the text, proves that the second click ran
        // the update again.
        QTRY_COMPARE(errors.size(), 3); // cleared, then set again
        QCOMPARE(scene.text("updateStripMessage"), UpdateService::noReleaseMessage());
    }

    // Forced: one dialog, which Escape, Back, a click outside and further
    // rebuilds neither close nor duplicate.
    void forcedDialogIsSingleAndStays()
    {
        Scene scene;
        QVERIFY(scene.load());
        scene.service.setStatus(UpdateStatus::windowsUpdate);
        scene.service.setForced(true);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogText"));
        QCOMPARE(scene.text("forcedUpdateDialogText"),
                 QStringLiteral("This version is no longer supported. Please update to continue."));
        QCOMPARE(scene.text("forcedUpdateDialogAction"), QStringLiteral("Update"));
        QVERIFY(scene.shown("forcedUpdateDialogAction"));
        QVERIFY(!scene.shown("updateStrip"));
        QCOMPARE(scene.item("banner")->height(), 0.0);

        // The lookup needs both the type and the object name, and searches the window's QObject
        // children recursively.
        auto *state = scene.window->findChild<UpdateBannerState *>(QStringLiteral("updateBannerState"));
        QVERIFY(state);
        QVERIFY(state->dialogShowing());

        QTest::keyClick(scene.window, Qt::Key_Escape);
        QTest::keyClick(scene.window, Qt::Key_Back);
        // The window is 720 by 480, so this point lies in the bottom left corner, away from the
        // dialog.
        QTest::mouseClick(scene.window, Qt::LeftButton, {}, QPoint(4, 470));
        scene.settle();
        QCOMPARE(scene.visibleCount("forcedUpdateDialogText"), 1);

        // Each round drops and restores first the forced flag, then the status, and ends forced
        // with an update pending, as it began. The settle() calls let the banner react to the
        // intermediate states. A banner that opened another dialog per round would show 4 after
        // three rounds.
        for (int i = 0; i < 3; ++i) { // rebuilds
            scene.service.setForced(false);
            scene.settle();
            scene.service.setForced(true);
            scene.service.setStatus(UpdateStatus::upToDate);
            scene.settle();
            scene.service.setStatus(UpdateStatus::windowsUpdate);
            scene.settle();
        }
        QCOMPARE(scene.visibleCount("forcedUpdateDialogText"), 1);
        QVERIFY(state->dialogShowing());

        scene.service.setProgress(0.456);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogProgress"));
        QCOMPARE(scene.text("forcedUpdateDialogProgress"), QStringLiteral("Downloading\u2026 46%"));
        QVERIFY(!scene.shown("forcedUpdateDialogAction"));

        // No progress means no running download, so the action button must come back in place of
        // the progress text.
        scene.service.setProgress(std::nullopt);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogAction"));
        scene.click("forcedUpdateDialogAction"); // performUpdate without a manifest: the error is not shown
        QTRY_COMPARE(scene.service.error().value_or(QString()), UpdateService::noReleaseMessage());
        QCOMPARE(scene.visibleCount("forcedUpdateDialogText"), 1);
        QVERIFY(scene.shown("forcedUpdateDialogAction"));
        QVERIFY(!scene.shown("updateStrip"));
    }

    // The forced dialog says why the last attempt failed, and offers "Retry".
    void forcedDialogShowsTheLastOutcome()
    {
        Scene scene;
        QVERIFY(scene.load());
        // The Linux status is used here, so the forced dialog is checked for more than the Windows
        // one.
        scene.service.setStatus(UpdateStatus::linuxUpdate);
        scene.service.setForced(true);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogText"));
        QVERIFY(!scene.shown("forcedUpdateDialogOutcome"));
        const QString failure = QStringLiteral("Update failed: The download server answered 404 Not Found for "
                                               "https://x/p.deb, so nothing was downloaded.");
        scene.service.setError(failure);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogOutcome"));
        QCOMPARE(scene.text("forcedUpdateDialogOutcome"), failure);
        QCOMPARE(scene.text("forcedUpdateDialogAction"), QStringLiteral("Retry"));
        // The error is cleared first, which leaves the notice as the one outcome to show.
        scene.service.setError(std::nullopt);
        scene.service.setNotice(QStringLiteral("The download was opened in your browser: https://x/p.deb."));
        QTRY_COMPARE(scene.text("forcedUpdateDialogOutcome"),
                     QStringLiteral("The download was opened in your browser: https://x/p.deb."));
    }

    // While downloading, the strip offers Cancel.
    void stripOffersCancelWhileDownloading()
    {
        Scene scene;
        QVERIFY(scene.load());
        scene.service.setStatus(UpdateStatus::windowsUpdate);
        scene.settle();
        QVERIFY(!scene.shown("updateStripCancel"));
        // Progress is set by hand and no download runs: a progress value is enough to bring up
        // Cancel, and removing it hides Cancel again.
        scene.service.setProgress(0.5);
        QTRY_VERIFY(scene.shown("updateStripCancel"));
        QCOMPARE(scene.text("updateStripCancel"), QStringLiteral("Cancel"));
        scene.service.setProgress(std::nullopt);
        QTRY_VERIFY(!scene.shown("updateStripCancel"));
    }

    // While a forced download runs the dialog offers Cancel beside its
    // progress; once cancelled it says so and offers Retry.
    void forcedDialogOffersCancelWhileDownloading()
    {
        Scene scene;
        QVERIFY(scene.load());
        scene.service.setStatus(UpdateStatus::windowsUpdate);
        scene.service.setForced(true);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogText"));
        QVERIFY(!scene.shown("forcedUpdateDialogCancel"));
        scene.service.setProgress(0.3);
        QTRY_VERIFY(scene.shown("forcedUpdateDialogCancel"));
        QCOMPARE(scene.text("forcedUpdateDialogCancel"), QStringLiteral("Cancel"));
        QVERIFY(scene.item("forcedUpdateDialogCancel")->isEnabled());
        QVERIFY(scene.shown("forcedUpdateDialogProgress"));

        // The test plays the service's part in a cancellation, without clicking Cancel: progress
        // goes away, then the notice arrives. A notice, like an error, turns the action into
        // Retry.
        scene.service.setProgress(std::nullopt);
        scene.service.setNotice(UpdateService::cancelledNotice());
        QTRY_VERIFY(!scene.shown("forcedUpdateDialogCancel"));
        // Compared with the literal text, so a change to the wording of cancelledNotice() fails
        // here.
        QCOMPARE(scene.text("forcedUpdateDialogOutcome"), QStringLiteral("The download was cancelled."));
        QVERIFY(scene.shown("forcedUpdateDialogAction"));
        QCOMPARE(scene.text("forcedUpdateDialogAction"), QStringLiteral("Retry"));
    }

    // A banner created while the update is already forced opens the dialog too.
    void forcedBeforeTheBannerExists()
    {
        Scene scene;
        // Set before load(), so no change signal follows once the banner exists; it has to read
        // the current state when it is created.
        scene.service.setStatus(UpdateStatus::windowsUpdate);
        scene.service.setForced(true);
        QVERIFY(scene.load());
        QTRY_VERIFY(scene.shown("forcedUpdateDialogText"));
        // Leaves time for a second dialog to open, in case creation and a later update both
        // trigger one.
        scene.settle();
        QCOMPARE(scene.visibleCount("forcedUpdateDialogText"), 1);
    }

    void percentRounding_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0%";
        QTest::newRow("0.456") << 0.456 << "46%";
        QTest::newRow("0.25") << 0.25 << "25%";
        QTest::newRow("0.004") << 0.004 << "0%";
        // 0.5 percent is the boundary: 0.004 gives 0.4 and rounds down to 0%, while 0.005 gives
        // 0.5 and rounds up to 1%.
        QTest::newRow("0.005 rounds up") << 0.005 << "1%";
        // 99.9 rounds to 100%, so the text can read 100% before the download is complete.
        QTest::newRow("0.999") << 0.999 << "100%";
        QTest::newRow("1") << 1.0 << "100%";
    }

    void percentRounding()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(percentText(fraction), text);
        // The dialog's text has to use the same rounding as the strip's percentage, behind a fixed
        // prefix.
        QCOMPARE(downloadingText(fraction), QStringLiteral("Downloading\u2026 ") + text);
    }
};

// Creates the application object and runs the private slots as tests. The moc file is included
// after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUpdateBanner)
#include "tst_update_banner.moc"
