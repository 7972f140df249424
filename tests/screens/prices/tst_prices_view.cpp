// The Prices screen offscreen, with its state pointed at the simulator: the
// date bar, the date picker, the "Combined Chart" chip, refresh and retry.
#include "charts/line_chart.h"
#include "screens/common/load_status.h"
#include "services/services.h"
#include "screens/prices/prices_state.h"
#include "quick_finders.h"
#include "screen_harness.h"
#include "simulator_test_case.h"

#include <wattmere/qml_plugins.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

using namespace wattmere;
using namespace wattmere::test;

namespace {

const QString kPrices = QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices");

QString iso(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The buttons of the date bar, left to right.
QList<QQuickItem *> dateBarButtons(QQuickItem *bar)
{
    QList<QQuickItem *> out;
    // Goes down exactly two levels, from the bar to its rows to their children. Buttons nested
    // deeper would not be found.
    const QList<QQuickItem *> rows = bar->childItems();
    for (QQuickItem *row : rows) {
        for (QQuickItem *child : row->childItems()) {
            // Types defined in QML get generated class names with a suffix, so the name is
            // searched for "Button" and not compared whole.
            if (QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("Button")))
                out.append(child);
        }
    }
    return out;
}

// The texts and colours of the Text items below `scope`, in order.
QStringList textsIn(QQuickItem *scope)
{
    QStringList out;
    // Each entry joins text and colour, such as "48 #9e9e9e", so one list comparison checks both.
    // name() gives #rrggbb and leaves out the alpha.
    for (QQuickItem *text : findAll(scope, [](QQuickItem *item) { return item->inherits("QQuickText"); }))
        out.append(text->property("text").toString() + QLatin1Char(' ')
                   + text->property("color").value<QColor>().name());
    return out;
}

} // namespace

class TestPricesView : public SimulatorTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<PricesState> m_state;
    // Declared after m_state so that it is destroyed first: the view is given a plain pointer to
    // the state and must not outlive it.
    std::unique_ptr<QQuickView> m_view;

    QQuickItem *root() const { return m_view->rootObject(); }
    PricesState *state() const { return m_state.get(); }
    // Looks the object up by its objectName and returns null when there is none. Tests use that
    // null to check that a part of the screen is absent.
    template<typename T = QQuickItem>
    T *find(const char *name) const
    {
        return root()->findChild<T *>(QString::fromLatin1(name));
    }

    bool openScreen()
    {
        // The old view goes before the state it points at is replaced.
        m_view.reset();
        m_state = std::make_unique<PricesState>(Services::allAt(m_sim->origin()));
        m_view = showScreen(QStringLiteral("qrc:/qt/qml/Wattmere/Screens/Prices/PricesScreen.qml"), m_state.get(),
                            QSize(600, 1000));
        return m_view->rootObject() && m_view->isExposed();
    }

    bool waitLoaded()
    {
        // Reads the screen's own property, not the state's, so the binding between them is tested
        // too. It also ends on a failed load.
        return QTest::qWaitFor([&] { return !root()->property("loading").toBool(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any QML that uses Qt Quick Controls is loaded; later
        // calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // This slot hides the base class's slot of the same name, so the base set-up runs only
        // because it is called here.
        SimulatorTestCase::initTestCase();
    }
    // Qt Test runs this after every test function, even one that stopped at a failed check, so no
    // screen is carried over. The view goes first, as in openScreen().
    void cleanup()
    {
        m_view.reset();
        m_state.reset();
    }

    void dateBarMovesTheDay()
    {
        const QDate today = QDateTime::currentDateTimeUtc().date();
        QVERIFY(openScreen());
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(waitLoaded());
        auto *bar = find("dateSelector");
        QVERIFY(bar);
        const QList<QQuickItem *> buttons = dateBarButtons(bar);
        // Checked before indexing: the bar must hold exactly previous, date label and next, in
        // that order.
        QCOMPARE(buttons.size(), 3);
        QQuickItem *previous = buttons[0];
        QQuickItem *label = buttons[1];
        QQuickItem *next = buttons[2];
        QCOMPARE(label->property("text").toString(), today.toString(QStringLiteral("dd MMM yyyy")));
        QVERIFY(previous->isEnabled());
        QVERIFY(label->isEnabled());
        QVERIFY(!next->isEnabled());

        QVERIFY(click(*m_view, previous));
        QCOMPARE(state()->day()->key(), iso(today.addDays(-1)));
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(!find("priceTable")); // nothing of the day before is kept
        // The button follows the chosen day and does not wait for the load to finish.
        QVERIFY(next->isEnabled());
        QVERIFY(waitLoaded());
        QCOMPARE(m_sim->lastRequest(kPrices), kPrices + QLatin1Char('/') + iso(today.addDays(-1)));
        auto *rows = find<QQuickItem>("tableRows");
        QVERIFY(rows);
        QCOMPARE(rows->property("count").toInt(), 48);
        // Every row shows its period's cells, latest first, in their colours.
        for (const int i : {0, 1, 47}) {
            QQuickItem *line = nullptr;
            // Called by name because the repeater's C++ class is private to Qt. Rows 0, 1 and 47
            // stand for the two latest periods and the earliest.
            QVERIFY(QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, line), Q_ARG(int, i)));
            QVERIFY(line);
            const prices::TableRow &row = state()->tableRows()->rows().at(i);
            QCOMPARE(textsIn(line),
                     (QStringList{QString::number(row.period) + QStringLiteral(" #9e9e9e"),
                                  row.time + QStringLiteral(" #757575"), row.sbp + QStringLiteral(" #f43f5e"),
                                  row.ssp + QStringLiteral(" #34d399"), row.avgMid + QStringLiteral(" #ffaa33"),
                                  row.niv + QLatin1Char(' ') + QColor::fromRgba(row.nivColour).name()}));
            // Compared as colours, not by name(), because transparent has the same name as black,
            // #000000, once its alpha is dropped.
            QCOMPARE(line->property("color").value<QColor>(), row.shaded ? QColor(0x161B22) : QColor(Qt::transparent));
        }
        QCOMPARE(state()->tableRows()->rows().at(47).period, 1);
        // The cards: SBP, SSP, NIV and the replacement price of the last period.
        QStringList cards;
        // A repeater is itself an item among the delegates it creates, so it is skipped to leave
        // only the cards.
        for (QQuickItem *card : find("cards")->childItems()) {
            if (card->inherits("QQuickRepeater"))
                continue;
            cards.append(card->property("label").toString() + QStringLiteral(": ") + card->property("value").toString()
                         + QLatin1Char(' ') + card->property("colour").value<QColor>().name());
        }
        QStringList expectedCards;
        for (const prices::ValueCard &card : state()->cards()->rows())
            expectedCards.append(card.label + QStringLiteral(": ") + card.value + QLatin1Char(' ')
                                 + card.shownColour().name());
        // Without this check, two empty lists would compare as equal.
        QCOMPARE(expectedCards.size(), 4);
        QCOMPARE(cards, expectedCards);

        QVERIFY(click(*m_view, next));
        QCOMPARE(state()->day()->key(), iso(today));
        QVERIFY(!next->isEnabled());
        QVERIFY(waitLoaded());
        // The disabled button does nothing.
        const qint64 requests = m_sim->requestCount(kPrices);
        // A plain mouse event at the button's centre, because the press has to land on the
        // disabled button.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(next));
        QVERIFY(!root()->property("loading").toBool());
        QCOMPARE(m_sim->requestCount(kPrices), requests);
    }

    void pickerChoosesADay()
    {
        const QDate today = QDateTime::currentDateTimeUtc().date();
        QVERIFY(openScreen());
        QVERIFY(waitLoaded());
        // Searched for as a QObject, since a popup is not a QQuickItem and find() looks for items
        // by default.
        auto *picker = root()->findChild<QObject *>(QStringLiteral("datePicker"));
        QVERIFY(picker);
        QQuickItem *label = dateBarButtons(find("dateSelector"))[1];

        // Cancel changes nothing.
        QVERIFY(click(*m_view, label));
        // opened turns true only when the opening transition has ended, so the clicks that follow
        // land on a popup that has stopped moving.
        QTRY_VERIFY(picker->property("opened").toBool());
        QCOMPARE(picker->property("selectedDate").toString(), iso(today));
        QCOMPARE(picker->property("firstDate").toString(), QStringLiteral("2020-01-01"));
        QCOMPARE(picker->property("lastDate").toString(), iso(today));
        // An open popup's content sits in the window's overlay and not below the screen's root
        // item, so its buttons are searched for from the window's content item.
        auto *overlayRoot = m_view->contentItem();
        QQuickItem *cancel = findButton(overlayRoot, QStringLiteral("Cancel"));
        QVERIFY(cancel);
        QVERIFY(click(*m_view, cancel));
        // visible stays true during the closing transition, so the test waits for it to end before
        // the next click.
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(state()->day()->key(), iso(today));
        QVERIFY(!root()->property("loading").toBool());

        // Tomorrow cannot be chosen; a day of the month before can.
        QVERIFY(click(*m_view, label));
        QTRY_VERIFY(picker->property("opened").toBool());
        auto *model = picker->property("model").value<QObject *>();
        QVERIFY(model);
        QVERIFY(!model->property("nextMonthEnabled").toBool());
        // On the last day of a month tomorrow belongs to the next month, whose page cannot be
        // opened. On 30 April, for example, 30 < 30 is false and the check is skipped.
        if (today.day() < today.daysInMonth()) {
            auto *tomorrow = findNamed(overlayRoot, QStringLiteral("pickerDay-") + iso(today.addDays(1)));
            QVERIFY(tomorrow);
            QVERIFY(!tomorrow->isEnabled());
        }
        QVERIFY(click(*m_view, findNamed(overlayRoot, QStringLiteral("pickerPreviousMonth"))));
        // The 10th of the month before. From 20 January 2024 it goes to 1 January, then 1 December
        // 2023, then 10 December 2023. Starting from the first avoids a day that the shorter month
        // lacks.
        const QDate chosen = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(9);
        QCOMPARE(model->property("month").toInt(), chosen.month());
        m_view->grabWindow(); // lays out the new month's grid
        QQuickItem *day = findNamed(overlayRoot, QStringLiteral("pickerDay-") + iso(chosen));
        QVERIFY(day);
        QVERIFY(click(*m_view, day));
        // The click moves only the picker's own selection; the state's day follows when OK is
        // pressed.
        QCOMPARE(picker->property("selectedDate").toString(), iso(chosen));
        QCOMPARE(state()->day()->key(), iso(today)); // not before OK
        QVERIFY(click(*m_view, findButton(overlayRoot, QStringLiteral("OK"))));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(state()->day()->key(), iso(chosen));
        QCOMPARE(dateBarButtons(find("dateSelector"))[1]->property("text").toString(),
                 chosen.toString(QStringLiteral("dd MMM yyyy")));
        QVERIFY(waitLoaded());
        QCOMPARE(m_sim->lastRequest(kPrices), kPrices + QLatin1Char('/') + iso(chosen));

        // The picker opens on the selected day.
        QVERIFY(click(*m_view, dateBarButtons(find("dateSelector"))[1]));
        QTRY_VERIFY(picker->property("opened").toBool());
        QCOMPARE(picker->property("selectedDate").toString(), iso(chosen));
        // Escape must close the picker as Cancel does, leaving the chosen day alone.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(state()->day()->key(), iso(chosen));
    }

    void chipSwitchesCharts()
    {
        QVERIFY(openScreen());
        QVERIFY(waitLoaded());
        // Goes to a complete past day, so the charts have their data at whatever hour the test
        // runs.
        state()->day()->previous();
        QVERIFY(waitLoaded());
        auto *chip = find("combinedChip");
        auto *sip = find("sipChart");
        auto *mid = find("midChart");
        auto *combined = find("combinedChart");
        QVERIFY(chip && sip && mid && combined);
        // All three charts exist at once and the chip only changes which are visible, so the
        // pointers found above stay good through both clicks.
        QVERIFY(sip->isVisible() && mid->isVisible() && !combined->isVisible());
        auto *sipChart = sip->findChild<charts::LineChart *>();
        QVERIFY(sipChart);
        QCOMPARE(sipChart->series(), state()->sipSeries());
        // Prices are labelled in whole pounds, so 71.6 is rounded to £72, and periods get the
        // prefix SP.
        QCOMPARE(sipChart->leftAxis()->labeler()->label(71.6), QStringLiteral("£72"));
        QCOMPARE(sipChart->bottomAxis()->labeler()->label(8), QStringLiteral("SP8"));
        QCOMPARE(sipChart->bottomAxis()->interval(), 8.0);
        QVERIFY(sipChart->bottomAxis()->includeEnds());

        const qint64 requests = m_sim->requestCount();
        QVERIFY(click(*m_view, chip));
        QVERIFY(state()->combined());
        QVERIFY(chip->property("checked").toBool());
        QVERIFY(!sip->isVisible() && !mid->isVisible() && combined->isVisible());
        auto *combinedChart = combined->findChild<charts::LineChart *>();
        QCOMPARE(combinedChart->series(), state()->combinedSeries());
        // The two sipSeries lines and the single midSeries line, drawn in one chart.
        QCOMPARE(combinedChart->series().size(), 3);
        QVERIFY(!root()->property("loading").toBool());
        // Counted over all routes: switching charts works from data already loaded.
        QCOMPARE(m_sim->requestCount(), requests);

        QVERIFY(click(*m_view, chip));
        QVERIFY(!state()->combined());
        QVERIFY(sip->isVisible() && !combined->isVisible());
        QCOMPARE(m_sim->requestCount(), requests);
    }

    void refreshAndRetry()
    {
        QVERIFY(openScreen());
        QVERIFY(waitLoaded());
        auto *refresh = find("refreshButton");
        QVERIFY(refresh);
        const QString day = state()->day()->key();

        // Refresh: the loading view at once, then content; one request more.
        QVERIFY(m_sim->setFault(kPrices, SimulatorFault{500, 0, {}, 1}));
        // The fault just set ends with 1, which limits it to one request. The refresh uses it up,
        // so Retry succeeds later without a call to clearFault().
        const qint64 before = m_sim->requestCount(kPrices);
        QVERIFY(click(*m_view, refresh));
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(waitLoaded());
        QCOMPARE(m_sim->requestCount(kPrices), before + 1);
        auto *error = find("errorView");
        QVERIFY(error && error->isVisible());
        // The failed request is for the day that was showing, so the message ends in that day's
        // key.
        QCOMPARE(error->property("message").toString(),
                 QStringLiteral("HTTP 500 for /balancing/settlement/system-prices/") + day);
        // After a failure the table is gone from the object tree, not merely hidden.
        QVERIFY(!find("priceTable"));
        // The date bar and the chip stay usable.
        QVERIFY(find("dateSelector")->isEnabled());
        QVERIFY(find("combinedChip")->isEnabled());

        QQuickItem *retry = findButton(error, QStringLiteral("Retry"));
        QVERIFY(retry);
        QVERIFY(click(*m_view, retry));
        QVERIFY(root()->property("loading").toBool());
        QVERIFY(waitLoaded());
        QVERIFY2(state()->status()->ready(), qPrintable(state()->status()->errorMessage()));
        // The error view is hidden and not destroyed, so the pointer found earlier can still be
        // used.
        QVERIFY(!error->isVisible());
        // Retry loads the same day again and does not move the date.
        QCOMPARE(state()->day()->key(), day);
        QVERIFY(find("priceTable"));
    }
};

// Unlike the state's test, this one shows a window and so needs a GUI application.
QTEST_MAIN(TestPricesView)
#include "tst_prices_view.moc"
