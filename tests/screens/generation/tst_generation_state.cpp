// The Generation screen against the service simulator: the three loads now,
// a failure of each shown in its own section and recovered by its own retry,
// and the screen's controls (date bar, picker, Simplify, zoom, guide sheet)
// driven offscreen.
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"
#include "screens/common/clock.h"
#include "services/services.h"
#include "screens/common/format.h"
#include "screens/generation/generation_state.h"

#include <wattmere/qml_plugins.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <memory>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const QString kFuelHh = QStringLiteral("/bmrs/api/v1/datasets/FUELHH");
const QString kFuelInst = QStringLiteral("/bmrs/api/v1/datasets/FUELINST");
const QString kScreenUrl = QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Generation/GenerationScreen.qml");
constexpr int kGuardMs = 30000;

QStringList rowNames(const FuelTableModel *table)
{
    QStringList names;
    for (const auto &row : table->rows())
        names.append(row.name);
    return names;
}

} // namespace

class TestGenerationState : public SimulatorTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        SimulatorTestCase::init();
        clock::setNowForTesting({});
    }

    void cleanup() { clock::setNowForTesting({}); }

    // Yesterday's 48 periods, the current tables, 8 days and 5 runs of weeks.
    void contentNow()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        GenerationState state(Services::allAt(m_sim->origin()));
        QVERIFY(state.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY2(state.selectedDayStatus()->ready(), qPrintable(state.selectedDayStatus()->errorMessage()));
        QVERIFY2(state.statsStatus()->ready(), qPrintable(state.statsStatus()->errorMessage()));
        QVERIFY2(state.multiDayStatus()->ready(), qPrintable(state.multiDayStatus()->errorMessage()));

        const QDateTime yesterday = now.addSecs(-86400);
        QCOMPARE(state.day()->text(), format::date(yesterday, QStringLiteral("dd MMM yyyy")));
        QCOMPARE(state.day()->key(), format::settlementDate(yesterday));
        QVERIFY(state.day()->nextEnabled());

        const auto &bars = state.halfHourly()->bars();
        QCOMPARE(bars.size(), 48);
        QCOMPARE(bars.first().x, 1.0);
        QCOMPARE(bars.last().x, 48.0);
        QVERIFY(!state.selectedDayEmpty());

        QVERIFY(rowNames(state.instantTable()).contains(QStringLiteral("Wind")));
        QVERIFY(rowNames(state.instantTable()).contains(QStringLiteral("INTFR")));
        QVERIFY(!state.dayTable()->empty() || now.time() < QTime(0, 6));

        // 29 settlement dates (28 back to today), or 28 in today's first minutes.
        const qsizetype weeks = state.fourWeekChart()->bars().size();
        QVERIFY2(weeks == 5 || weeks == 4, qPrintable(QString::number(weeks)));
        QCOMPARE(state.fourWeekChart()->dates().first(), format::settlementDate(now.addDays(-28)));
        QCOMPARE(state.sevenDayChart()->dates().first(), format::settlementDate(now.addDays(-7)));
        QVERIFY(state.sevenDayChart()->bars().size() >= 7);
        QVERIFY(!state.sevenDayTable()->empty());
        QVERIFY(!state.fourWeekTable()->empty());

        QCOMPARE(m_sim->requestCount(kFuelInst), 1);
        QCOMPARE(m_sim->requestCount(kFuelHh), 1 + 1 + 29);
    }

    // A failure of one load shows in its section only; its retry recovers it
    // and loads nothing else.
    void eachLoadFailsAlone_data()
    {
        QTest::addColumn<int>("section"); // 0 selected day, 1 current position, 2 multi-day
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");

        QTest::newRow("selected day") << 0 << kFuelHh << QString() << "HTTP 500 for /datasets/FUELHH";
        QTest::newRow("current position, FUELINST") << 1 << kFuelInst << QString() << "HTTP 500 for /datasets/FUELINST";
        QTest::newRow("current position, FUELHH") << 1 << kFuelHh << QString() << "HTTP 500 for /datasets/FUELHH";
        QTest::newRow("last four weeks") << 2 << kFuelHh << QString() << "HTTP 500 for /datasets/FUELHH";
        QTest::newRow("last four weeks, bad record") << 2 << kFuelHh << "wrongtype"
                                                     << "Failed to load data";
        QTest::newRow("current position, bad record") << 1 << kFuelInst << "wrongtype"
                                                      << "Failed to load data";
    }

    void eachLoadFailsAlone()
    {
        QFETCH(int, section);
        QFETCH(QString, route);
        QFETCH(QString, mode);
        QFETCH(QString, message);

        GenerationState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        const QList<LoadStatus *> statuses{state.selectedDayStatus(), state.statsStatus(), state.multiDayStatus()};
        const std::function<void()> retries[] = {[&] { state.retrySelectedDay(); }, [&] { state.retryStats(); },
                                                 [&] { state.retryMultiDay(); }};
        const qint64 hhBefore = m_sim->requestCount(kFuelHh);
        const qint64 instBefore = m_sim->requestCount(kFuelInst);

        QVERIFY(m_sim->setFault(route, SimulatorFault{mode.isEmpty() ? 500 : 0, 0, mode, 1}));
        retries[section]();
        QVERIFY(statuses[section]->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY(statuses[section]->failed());
        QCOMPARE(statuses[section]->errorMessage(), message);
        for (int other = 0; other < 3; ++other) {
            if (other != section)
                QVERIFY(statuses[other]->ready());
        }

        retries[section]();
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY2(statuses[section]->ready(), qPrintable(statuses[section]->errorMessage()));
        // Only the retried section asked again; a failed range stops after
        // the batch of 7 days that holds the failure.
        const bool hhFailed = route == kFuelHh;
        const qint64 hhExpected[] = {2, 2, hhFailed ? 7 + 29 : 2 * 29};
        const qint64 instExpected[] = {0, 2, 0};
        QCOMPARE(m_sim->requestCount(kFuelHh) - hhBefore, hhExpected[section]);
        QCOMPARE(m_sim->requestCount(kFuelInst) - instBefore, instExpected[section]);
        if (section == 0)
            QCOMPARE(state.halfHourly()->bars().size(), 48);
    }

    // Everything failing at start-up: three error views, three retries.
    void allFailAtStart()
    {
        QVERIFY(m_sim->setFault(QStringLiteral("/bmrs"), 503));
        GenerationState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        for (LoadStatus *s : {state.selectedDayStatus(), state.statsStatus(), state.multiDayStatus()}) {
            QVERIFY(s->failed());
            QVERIFY(s->errorMessage().startsWith(QStringLiteral("HTTP 503 for /datasets/FUEL")));
        }
        QVERIFY(m_sim->clearFault(QStringLiteral("/bmrs")));
        state.retryStats();
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY(state.statsStatus()->ready());
        QVERIFY(state.selectedDayStatus()->failed());
        QVERIFY(state.multiDayStatus()->failed());
        state.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY(state.selectedDayStatus()->ready() && state.multiDayStatus()->ready());
    }

    // Day arrows reload the selected day only; the zoom returns to 100 %
    // for a new day and stays for a refresh; next stops at today.
    void dayChanges()
    {
        GenerationState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        const QDate start = state.day()->date();
        const qint64 hh = m_sim->requestCount(kFuelHh);

        state.halfHourly()->zoomIn();
        state.refresh();
        QCOMPARE(state.halfHourly()->zoom(), 1.5);
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QCOMPARE(m_sim->requestCount(kFuelInst), 2);
        QCOMPARE(m_sim->requestCount(kFuelHh), hh + 31);

        state.day()->previous();
        QCOMPARE(state.halfHourly()->zoom(), 1.0);
        QCOMPARE(state.day()->date(), start.addDays(-1));
        QVERIFY(state.selectedDayStatus()->loading());
        QVERIFY(state.statsStatus()->ready() && state.multiDayStatus()->ready());
        QTRY_VERIFY_WITH_TIMEOUT(state.selectedDayStatus()->ready(), kGuardMs);
        QCOMPARE(m_sim->requestCount(kFuelHh), hh + 31 + 1);
        QCOMPARE(m_sim->requestCount(kFuelInst), 2);
        // Published from 22:00 the evening before the day.
        QVERIFY2(m_sim->lastRequest(kFuelHh).contains(start.addDays(-2).toString(Qt::ISODate) + QStringLiteral("T22")),
                 qPrintable(m_sim->lastRequest(kFuelHh)));

        state.day()->next();
        state.day()->next();
        QVERIFY(!state.day()->nextEnabled());
        QCOMPARE(state.day()->key(), format::settlementDate(QDateTime::currentDateTimeUtc()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        const qint64 count = m_sim->requestCount(kFuelHh);
        state.day()->next(); // disabled: nothing happens
        QCOMPARE(state.day()->key(), format::settlementDate(QDateTime::currentDateTimeUtc()));
        QCOMPARE(m_sim->requestCount(kFuelHh), count);
    }

    // Simplify re-aggregates every table and chart without a request.
    void simplifyWithoutRequest()
    {
        GenerationState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        const qint64 requests = m_sim->requestCount();
        const auto barsBefore = state.halfHourly()->bars();

        state.setSimplify(true);
        QVERIFY(!state.loading());
        QCOMPARE(m_sim->requestCount(), requests);
        for (const FuelTableModel *table :
             {state.instantTable(), state.dayTable(), state.sevenDayTable(), state.fourWeekTable()}) {
            const QStringList names = rowNames(table);
            QVERIFY2(!names.contains(QStringLiteral("INTFR")), qPrintable(names.join(',')));
            QVERIFY2(!names.contains(QStringLiteral("CCGT (Gas)")), qPrintable(names.join(',')));
        }
        QVERIFY(rowNames(state.fourWeekTable()).contains(QStringLiteral("Interconnectors")));
        QVERIFY(rowNames(state.fourWeekTable()).contains(QStringLiteral("Gas")));
        QVERIFY(state.halfHourly()->bars() != barsBefore);
        QCOMPARE(state.halfHourly()->bars().size(), barsBefore.size());

        // Toggled while a load runs: applied when its data arrives.
        QVERIFY(m_sim->setFault(kFuelInst, SimulatorFault{0, 800, {}, 1}));
        state.retryStats();
        state.setSimplify(false);
        QTRY_VERIFY_WITH_TIMEOUT(state.statsStatus()->ready(), kGuardMs);
        QVERIFY(rowNames(state.instantTable()).contains(QStringLiteral("INTFR")));
    }

    // The carbon intensity of each half hour of the day: one per bar, in
    // every bar's tooltip, the same with Simplify (the links are counted
    // apart), and the new day's after a day change.
    void carbonIntensityPerPeriod()
    {
        GenerationState state(Services::allAt(m_sim->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY(state.selectedDayStatus()->ready());
        const HalfHourlyChartModel *chart = state.halfHourly();
        const QList<generation::PeriodIntensity> before = chart->intensities();
        QCOMPARE(before.size(), chart->bars().size());
        const int year = state.day()->date().year();
        for (qsizetype i = 0; i < before.size(); ++i) {
            const generation::PeriodIntensity &p = before.at(i);
            QCOMPARE(double(p.period), chart->bars().at(i).x);
            QCOMPARE(p.year, year);
            // A real mix: some gas, never above coal's factor.
            QVERIFY2(p.gramsPerKwh && *p.gramsPerKwh > 0 && *p.gramsPerKwh < 937,
                     qPrintable(QString::number(p.gramsPerKwh.value_or(-1))));
            const QList<charts::TooltipEntry> tip =
                state.halfHourly()->tooltipBuilder()->barEntries(int(i), chart->bars().at(i));
            QCOMPARE(tip.size(), 2);
            QCOMPARE(tip.last().text,
                     QStringLiteral("Carbon intensity: %1 gCO₂/kWh").arg(std::llround(*p.gramsPerKwh)));
        }

        state.setSimplify(true);
        QCOMPARE(chart->intensities(), before);

        state.day()->previous();
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kGuardMs);
        QVERIFY(state.selectedDayStatus()->ready());
        QCOMPARE(chart->intensities().size(), chart->bars().size());
        QVERIFY(chart->intensities() != before);
    }

    // ---- the view -------------------------------------------------------------

    void viewSections()
    {
        QVERIFY(m_sim->setFault(kFuelInst, 500));
        GenerationState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state, QSize(1000, 800));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);

        QQuickItem *stats = findNamed(*view, "statsSection");
        QQuickItem *error = findNamed(stats, "errorView");
        QVERIFY(shown(error));
        QVERIFY(findText(error, QStringLiteral("HTTP 500 for /datasets/FUELINST")));
        QCOMPARE(stats->height(), 220.0);
        QVERIFY(!shown(findNamed(*view, "instantTable")));
        QVERIFY(shown(findNamed(*view, "halfHourlyChart")));
        QVERIFY(shown(findNamed(*view, "sevenDayChart")));
        QVERIFY(shown(findNamed(*view, "fourWeekTable")));
        QVERIFY(!shown(findNamed(findNamed(*view, "selectedDaySection"), "errorView")));
        snapshot(*view, QStringLiteral("generation-error"));

        QVERIFY(m_sim->clearFault(kFuelInst));
        QVERIFY(click(*view, findItem(error, [](QQuickItem *i) {
            return i->inherits("QQuickAbstractButton") && i->property("text").toString() == "Retry";
        })));
        QVERIFY(view->rootObject()->property("loading").toBool());
        QVERIFY(shown(findNamed(stats, "loadingView")));
        QCOMPARE(stats->height(), 120.0);
        snapshot(*view, QStringLiteral("generation-loading"));
        QTRY_VERIFY_WITH_TIMEOUT(state.statsStatus()->ready(), kGuardMs);
        QVERIFY(shown(findNamed(*view, "instantTable")));
        QVERIFY(findText(findNamed(*view, "instantTable"), QStringLiteral("Instant (current SP)")));
        QVERIFY(findText(findNamed(*view, "dayTable"), QStringLiteral("Current Day to now")));
        QVERIFY(findText(findNamed(*view, "instantTable"), QStringLiteral("Wind")));
    }

    void viewDateBarAndPicker()
    {
        GenerationState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state, QSize(1000, 800));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QQuickItem *bar = findNamed(*view, "dateSelector");
        const QString first = state.day()->text();
        QVERIFY(findText(bar, first));

        QVERIFY(
            click(*view, findItem(bar, [](QQuickItem *i) { return i->inherits("QQuickToolButton") && i->x() < 10; })));
        QVERIFY(state.selectedDayStatus()->loading());
        QCOMPARE(state.day()->date(), QDateTime::currentDateTimeUtc().date().addDays(-2));
        QVERIFY(findText(bar, state.day()->text()));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);

        // The date opens the picker; a confirmed date becomes the day.
        QObject *picker = view->rootObject()->property("datePicker").value<QObject *>();
        QVERIFY(picker);
        QVERIFY(click(*view, findText(bar, state.day()->text())));
        QTRY_VERIFY(picker->property("opened").toBool());
        QCOMPARE(picker->property("lastDate").toString(), format::settlementDate(QDateTime::currentDateTimeUtc()));
        QCOMPARE(picker->property("firstDate").toString(), QStringLiteral("2020-01-01"));
        QObject *model = picker->property("model").value<QObject *>();
        bool selected = false;
        QVERIFY(QMetaObject::invokeMethod(model, "select", Q_RETURN_ARG(bool, selected), Q_ARG(QString, "2024-03-05")));
        QVERIFY(selected);
        QVERIFY(click(*view, findNamed(*view, "pickerOk")));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(state.day()->key(), QStringLiteral("2024-03-05"));
        QCOMPARE(state.day()->text(), QStringLiteral("05 Mar 2024"));
        QVERIFY(state.day()->nextEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(state.selectedDayStatus()->ready(), kGuardMs);
        QVERIFY2(m_sim->lastRequest(kFuelHh).contains(QStringLiteral("2024-03-04T22")),
                 qPrintable(m_sim->lastRequest(kFuelHh)));
    }

    void viewSimplifyAndZoom()
    {
        GenerationState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state, QSize(1000, 800));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        const qint64 requests = m_sim->requestCount();

        QQuickItem *chip = findNamed(*view, "simplifyChip");
        QVERIFY(!chip->property("checked").toBool());
        QVERIFY(click(*view, chip));
        QVERIFY(state.simplify());
        QVERIFY(chip->property("checked").toBool());
        QVERIFY(findText(findNamed(*view, "fourWeekTable"), QStringLiteral("Interconnectors")));
        QVERIFY(click(*view, chip));
        QVERIFY(!state.simplify());
        QCOMPARE(m_sim->requestCount(), requests);
        snapshot(*view, QStringLiteral("generation-content"));

        // Half-hourly zoom: minus disabled at 100 %, plus widens the strip.
        QQuickItem *zoomRow = findNamed(*view, "halfHourlyZoom");
        QQuickItem *chart = findNamed(*view, "halfHourlyChart");
        QQuickItem *strip = findNamed(*view, "halfHourlyStrip");
        QVERIFY(!findNamed(zoomRow, "zoomOutButton")->isEnabled());
        QCOMPARE(chart->width(), view->width() - 16.0);
        QVERIFY(click(*view, findNamed(zoomRow, "zoomInButton")));
        QVERIFY(click(*view, findNamed(zoomRow, "zoomInButton")));
        QCOMPARE(findNamed(zoomRow, "zoomText")->property("text").toString(), QStringLiteral("200%"));
        QCOMPARE(chart->width(), 2 * (view->width() - 56.0) + 40);
        QCOMPARE(strip->property("contentWidth").toReal(), chart->width() + 16);
        QCOMPARE(chart->property("barWidth").toReal(), 0.72 * (view->width() - 56.0) / 24);
        QCOMPARE(chart->property("bottomAxis").value<QObject *>()->property("interval").toReal(), 4.0);
        QVERIFY(click(*view, findNamed(zoomRow, "zoomInButton")));
        QVERIFY(click(*view, findNamed(zoomRow, "zoomInButton")));
        QCOMPARE(chart->property("bottomAxis").value<QObject *>()->property("interval").toReal(), 2.0);

        // Over the zoomed strip Shift + wheel scrolls the strip, not the page;
        // a plain wheel scrolls the page.
        QQuickItem *page = findNamed(*view, "pageScroll");
        const QPoint overStrip = strip->mapToScene(QPointF(strip->width() / 2, 60)).toPoint();
        const qreal pageY = page->property("contentY").toReal();
        wheel(*view, overStrip, -2, Qt::ShiftModifier);
        QTRY_VERIFY(strip->property("contentX").toReal() > 0);
        QCOMPARE(page->property("contentY").toReal(), pageY);
        strip->setProperty("contentX", 0);

        // Daily zoom: its own control, kept over a refresh.
        page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
        QQuickItem *weekRow = findNamed(findNamed(*view, "fourWeekChart"), "dailyZoom");
        QVERIFY(click(*view, findNamed(weekRow, "zoomOutButton")));
        QCOMPARE(findNamed(weekRow, "zoomText")->property("text").toString(), QStringLiteral("75%"));
        QQuickItem *weekChart = findNamed(findNamed(*view, "fourWeekChart"), "dailyChart");
        QCOMPARE(weekChart->property("barWidth").toReal(), 13.5);
        QVERIFY(click(*view, findNamed(*view, "refreshButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QCOMPARE(state.fourWeekChart()->zoomText(), QStringLiteral("75%"));
        QCOMPARE(state.halfHourly()->zoomText(), QStringLiteral("300%"));

        // A new day: back to 100 %.
        page->setProperty("contentY", 0);
        QVERIFY(click(*view, findItem(findNamed(*view, "dateSelector"), [](QQuickItem *i) {
            return i->inherits("QQuickToolButton") && i->x() < 10;
        })));
        QCOMPARE(findNamed(zoomRow, "zoomText")->property("text").toString(), QStringLiteral("100%"));
    }

    void viewGuideSheet()
    {
        GenerationState state(Services::allAt(m_sim->origin()));
        auto view = showScreen(kScreenUrl, &state, QSize(1000, 800));
        QTRY_VERIFY_WITH_TIMEOUT(!view->rootObject()->property("loading").toBool(), kGuardMs);
        QObject *sheet = view->rootObject()->property("helpSheet").value<QObject *>();
        QVERIFY(sheet);
        const qint64 requests = m_sim->requestCount();

        QVERIFY(click(*view, findNamed(*view, "helpButton")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("height").toReal(), 0.75 * view->height());
        QVERIFY(findText(view->contentItem(), QStringLiteral("Power Source Guide")));

        // A tile opens on a tap; OTHER shows its description and no bullets.
        QQuickItem *list = findNamed(*view, "guideList");
        QVERIFY(list);

        // At its opening size the list scrolls by the wheel and by the keys.
        const qreal startY = list->property("contentY").toReal();
        wheel(*view, list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint(), -2);
        QTRY_VERIFY(list->property("contentY").toReal() > startY);
        const qreal afterWheel = list->property("contentY").toReal();
        QTest::keyClick(view.get(), Qt::Key_PageDown);
        QTRY_VERIFY(list->property("contentY").toReal() > afterWheel);
        const qreal afterPage = list->property("contentY").toReal();
        QTest::keyClick(view.get(), Qt::Key_PageUp);
        QTRY_VERIFY(list->property("contentY").toReal() < afterPage);
        list->setProperty("contentY", startY);
        // Not modal: a press outside the sheet also reaches what it lands on
        // (the screen dims itself under the sheet).
        QCOMPARE(sheet->property("modal").toBool(), false);
        QVERIFY(shown(findNamed(*view, "guideDim")));

        QQuickItem *ocgt = findNamed(list, "entry_OCGT");
        QVERIFY(ocgt);
        QCOMPARE(ocgt->property("title").toString(), QStringLiteral("OCGT (Gas)"));
        QVERIFY(!shown(findNamed(ocgt, "tileBody")));
        QVERIFY(click(*view, findNamed(ocgt, "tileHeader")));
        QVERIFY(shown(findNamed(ocgt, "tileBody")));
        QVERIFY(findText(ocgt, QString::fromUtf8("Efficiency ~35\u201340%")));
        snapshot(*view, QStringLiteral("generation-guide"));

        // Dragging the header up stops at 0.95, down at 0.4.
        QQuickItem *header = findNamed(*view, "sheetHeader");
        const QPoint from = header->mapToScene(QPointF(header->width() / 2, 20)).toPoint();
        drag(*view, from, from - QPoint(0, 700));
        QTRY_COMPARE(sheet->property("size").toReal(), 0.95);
        snapshot(*view, QStringLiteral("generation-guide-full"));
        const QPoint top = header->mapToScene(QPointF(header->width() / 2, 20)).toPoint();
        drag(*view, top, top + QPoint(0, 0.5 * view->height()));
        QTRY_COMPARE(sheet->property("size").toReal(), 0.45);
        QVERIFY(sheet->property("opened").toBool());

        // Escape closes; the next opening starts collapsed at 0.75.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(click(*view, findNamed(*view, "helpButton")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("size").toReal(), 0.75);
        QQuickItem *again = findNamed(findNamed(*view, "guideList"), "entry_OCGT");
        QVERIFY(again);
        QVERIFY(!shown(findNamed(again, "tileBody")));

        // The list ends with the about footer.
        QQuickItem *guide = findNamed(*view, "guideList");
        QMetaObject::invokeMethod(guide, "positionViewAtEnd");
        QTRY_VERIFY(findNamed(guide, "aboutFooter") != nullptr);
        QQuickItem *footer = findNamed(guide, "aboutFooter");
        QCOMPARE(footer->property("appName").toString(), QStringLiteral("Wattmere"));
        QCOMPARE(footer->property("companyName").toString(), QStringLiteral("Corvane App Development"));
        QVERIFY(findNamed(guide, "interconnector_INTGRNL"));
        QCOMPARE(m_sim->requestCount(), requests);

        // A drag far below the smallest size closes the sheet.
        const QPoint h = findNamed(*view, "sheetHeader")->mapToScene(QPointF(20, 20)).toPoint();
        drag(*view, h, QPoint(h.x(), view->height() - 2));
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }
};

QTEST_MAIN(TestGenerationState)
#include "tst_generation_state.moc"
