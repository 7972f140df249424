// The CSV export of every screen against the simulator: which sections each
// state offers, and that each file holds the values behind what the screen
// shows — header with units, row count, first and last rows, UTC times —
// read back from the written file. A failed load offers nothing.
#include "screens/common/clock.h"
#include "screens/common/load_status.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/demand/demand_state.h"
#include "screens/generation/generation_state.h"
#include "screens/kestrane/kestrane_state.h"
#include "screens/prices/prices_state.h"
#include "screens/wind_forecast/wind_forecast_state.h"
#include "services/services.h"
#include "model_rows.h"
#include "simulator_test_case.h"
#include "widgets/fuel_colour.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace wattmere;

namespace {

constexpr int kGuardMs = 20000;

using Rows = QList<QStringList>;

// RFC 4180 text back into lines of fields; every line must end with CRLF.
std::optional<Rows> parseCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != u'\n')
                return std::nullopt;
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else if (c == u'\n') {
            return std::nullopt; // a bare LF ends no line
        } else {
            field += c;
        }
    }
    if (quoted || !row.isEmpty() || !field.isEmpty())
        return std::nullopt; // the last line has no CRLF
    return rows;
}

double num(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : qQNaN();
}

QDateTime utcTime(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDateTime::fromString(text, Qt::ISODate);
}

// The section ids of the export menu's rows, as its delegates read them.
QStringList ids(const RowModel *exports)
{
    QStringList out;
    for (const QVariantMap &entry : test::modelRows(*exports))
        out.append(entry.value(QStringLiteral("sectionId")).toString());
    return out;
}

// The role `role` of the export menu's first row.
QString firstEntry(const RowModel *exports, const char *role)
{
    return test::rowRoles(*exports, 0).value(QString::fromLatin1(role)).toString();
}

// The columns of `rows` named `column` in `header`.
QStringList columnOf(const Rows &file, const QString &column)
{
    const qsizetype index = file.first().indexOf(column);
    QStringList values;
    if (index < 0)
        return values;
    for (const QStringList &row : file.mid(1))
        values.append(row.value(index));
    return values;
}

} // namespace

class TestScreenExport : public test::SimulatorTestCase
{
    Q_OBJECT

    QTemporaryDir m_dir;

    bool settled(const QList<LoadStatus *> &statuses)
    {
        const bool done = QTest::qWaitFor(
            [&] { return std::none_of(statuses.begin(), statuses.end(), [](LoadStatus *s) { return s->loading(); }); },
            kGuardMs);
        return done && std::all_of(statuses.begin(), statuses.end(), [](LoadStatus *s) { return s->ready(); });
    }

    // Exports `id` of `state` and reads the file back: header then rows.
    template<typename State>
    Rows exported(const State &state, const QString &id)
    {
        const QString path = m_dir.filePath(id + QStringLiteral(".csv"));
        QFile::remove(path);
        const QString message = state.exportCsv(id, QUrl::fromLocalFile(path));
        if (!message.isEmpty()) {
            qWarning("%s", qPrintable(message));
            return {};
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const std::optional<Rows> rows = parseCsv(file.readAll());
        if (!rows || rows->isEmpty())
            return {};
        // Every line has the header's number of fields.
        for (const QStringList &row : *rows) {
            if (row.size() != rows->first().size())
                return {};
        }
        return *rows;
    }

private Q_SLOTS:
    void init()
    {
        SimulatorTestCase::init();
        QVERIFY(m_dir.isValid());
    }

    void dashboard()
    {
        DashboardState state(Services::allAt(m_sim->origin()));
        QVERIFY(settled({state.status()}));
        QCOMPARE(ids(state.exports()),
                 (QStringList{QStringLiteral("generation-mix"), QStringLiteral("system-prices"),
                              QStringLiteral("niv-history")}));

        const Rows mix = exported(state, QStringLiteral("generation-mix"));
        QVERIFY(!mix.isEmpty());
        QCOMPARE(mix.first(),
                 (QStringList{"Settlement date", "Settlement period", "Published (UTC)", "Fuel type", "Generation (MW)",
                              "Share (%)"}));
        // The fuels of the list, in its order, with their unrounded totals.
        const QList<dashboard::FuelTotal> ranked = dashboard::rankedFuels(dashboard::fuelTotals(state.data().fuel));
        QCOMPARE(mix.size() - 1, ranked.size());
        const QList<QVariantMap> fuels = test::modelRows(*state.fuels());
        QCOMPARE(mix.size() - 1, fuels.size());
        for (qsizetype i = 0; i < ranked.size(); ++i) {
            QCOMPARE(mix.at(i + 1).at(3), ranked.at(i).fuelType);
            QCOMPARE(num(mix.at(i + 1).at(4)), ranked.at(i).generation);
            QCOMPARE(num(mix.at(i + 1).at(5)) / 100.0, fuels.at(i).value(QStringLiteral("fraction")).toDouble());
        }
        // The reading's settlement date and period on every row: the period
        // starts at most a period before the reading is published.
        const QString readingDate = state.data().fuel.first().settlementDate;
        QVERIFY(QDate::fromString(readingDate, Qt::ISODate).isValid());
        QCOMPARE(columnOf(mix, QStringLiteral("Settlement date")), QStringList(ranked.size(), readingDate));
        QCOMPARE(mix.at(1).at(1), QString::number(dashboard::shownSettlementPeriod(state.data())));
        QCOMPARE(utcTime(mix.at(1).at(2)), state.data().fuel.first().publishTime);
        const QDateTime periodStart = clock::settlementPeriodStart(QDate::fromString(readingDate, Qt::ISODate),
                                                                   mix.at(1).at(1).toLongLong());
        QVERIFY2(periodStart.isValid() && periodStart.secsTo(utcTime(mix.at(1).at(2))) >= -1800
                     && periodStart.secsTo(utcTime(mix.at(1).at(2))) < 3600,
                 qPrintable(mix.at(1).join(u',')));

        const Rows prices = exported(state, QStringLiteral("system-prices"));
        QCOMPARE(prices.size(), 2);
        QCOMPARE(prices.first(),
                 (QStringList{"Settlement date", "Settlement period", "Start (UTC)", "System buy price (£/MWh)",
                              "System sell price (£/MWh)", "Market index price (£/MWh)",
                              "Net imbalance volume (MWh)"}));
        const SystemPricesRecord latest = *dashboard::latestPriceRecord(state.data().prices);
        const QDate day = state.data().fetchedAt.toUTC().date();
        QCOMPARE(prices.at(1).at(0), day.toString(Qt::ISODate));
        QCOMPARE(prices.at(1).at(1), QString::number(latest.settlementPeriod));
        QCOMPARE(utcTime(prices.at(1).at(2)), clock::settlementPeriodStart(day, latest.settlementPeriod));
        QCOMPARE(num(prices.at(1).at(3)), latest.systemBuyPrice);
        QCOMPARE(num(prices.at(1).at(4)), latest.systemSellPrice);
        QCOMPARE(num(prices.at(1).at(5)), *state.data().marketIndexPrice);
        QCOMPARE(num(prices.at(1).at(6)), latest.netImbalanceVolume);

        // The gauge's marks, in its order.
        const Rows history = exported(state, QStringLiteral("niv-history"));
        const QList<dashboard::NivMark> marks = state.gaugeHistory();
        QVERIFY(!marks.isEmpty());
        QCOMPARE(history.size() - 1, marks.size());
        QCOMPARE(history.first().last(), QStringLiteral("Net imbalance volume (MWh)"));
        QCOMPARE(history.at(1).at(1), QString::number(marks.first().settlementPeriod));
        QCOMPARE(num(history.last().last()), marks.last().netImbalanceVolume);
        QCOMPARE(utcTime(history.last().at(2)), clock::settlementPeriodStart(day, marks.last().settlementPeriod));
    }

    // Each chart row is one bar: its total and its drawn segments, in order;
    // each table row one row of the panel.
    void generation_data()
    {
        QTest::addColumn<bool>("simplify");
        QTest::newRow("every fuel") << false;
        QTest::newRow("simplified") << true;
    }

    void generation()
    {
        QFETCH(bool, simplify);
        GenerationState state(Services::allAt(m_sim->origin()));
        state.setSimplify(simplify);
        QVERIFY(settled({state.selectedDayStatus(), state.statsStatus(), state.multiDayStatus()}));
        QCOMPARE(ids(state.exports()),
                 (QStringList{"half-hourly", "selected-day-mix", "instant-mix", "day-mix", "seven-day-chart",
                              "seven-day-mix", "four-week-chart", "four-week-mix"}));

        const auto checkBars = [](const Rows &file, const QList<charts::BarGroup> &bars, int firstFuel,
                                  const QString &unit) {
            QCOMPARE(file.size() - 1, bars.size());
            QCOMPARE(file.first().last(), QStringLiteral("Total (%1)").arg(unit));
            for (qsizetype i = 0; i < bars.size(); ++i) {
                const QStringList &row = file.at(i + 1);
                QCOMPARE(num(row.last()), bars.at(i).total);
                QList<double> positive;
                for (const QString &cell : row.mid(firstFuel, row.size() - firstFuel - 1)) {
                    if (num(cell) > 0)
                        positive.append(num(cell));
                }
                QCOMPARE(positive.size(), bars.at(i).segments.size());
                for (qsizetype s = 0; s < positive.size(); ++s)
                    QCOMPARE(positive.at(s), bars.at(i).segments.at(s).value);
            }
            for (const QString &column : file.first().mid(firstFuel))
                QVERIFY2(column.endsWith(QStringLiteral(" (%1)").arg(unit)), qPrintable(column));
        };

        const Rows halfHourly = exported(state, QStringLiteral("half-hourly"));
        QVERIFY(!halfHourly.isEmpty());
        QCOMPARE(halfHourly.first().mid(0, 3), (QStringList{"Settlement date", "Settlement period", "Start (UTC)"}));
        checkBars(halfHourly, state.halfHourly()->bars(), 3, QStringLiteral("MW"));
        const QList<charts::BarGroup> &bars = state.halfHourly()->bars();
        QCOMPARE(halfHourly.at(1).at(0), state.day()->key());
        QCOMPARE(num(halfHourly.at(1).at(1)), bars.first().x);
        QCOMPARE(num(halfHourly.last().at(1)), bars.last().x);
        const QDate day = state.day()->date();
        QCOMPARE(utcTime(halfHourly.last().at(2)), clock::settlementPeriodStart(day, qint64(bars.last().x)));
        // Simplified, the interconnectors are one column.
        QCOMPARE(halfHourly.first().contains(FuelColour::labelForType(QStringLiteral("INTFR")) + " (MW)"), !simplify);

        const Rows week = exported(state, QStringLiteral("seven-day-chart"));
        QVERIFY(!week.isEmpty());
        QCOMPARE(week.first().first(), QStringLiteral("Settlement date"));
        checkBars(week, state.sevenDayChart()->bars(), 1, QStringLiteral("GWh"));
        QCOMPARE(columnOf(week, QStringLiteral("Settlement date")), state.sevenDayChart()->dates());

        const Rows month = exported(state, QStringLiteral("four-week-chart"));
        QVERIFY(!month.isEmpty());
        QCOMPARE(month.first().first(), QStringLiteral("First settlement date"));
        checkBars(month, state.fourWeekChart()->bars(), 1, QStringLiteral("GWh"));
        QCOMPARE(columnOf(month, QStringLiteral("First settlement date")), state.fourWeekChart()->dates());

        const struct
        {
            const char *id;
            FuelTableModel *table;
            const char *amount;
        } tables[] = {{"instant-mix", state.instantTable(), "Generation (MW)"},
                      {"day-mix", state.dayTable(), "Energy (MWh)"},
                      {"seven-day-mix", state.sevenDayTable(), "Energy (MWh)"},
                      {"four-week-mix", state.fourWeekTable(), "Energy (MWh)"}};
        for (const auto &t : tables) {
            const Rows file = exported(state, QString::fromLatin1(t.id));
            QVERIFY2(!file.isEmpty(), t.id);
            // The instant table is one reading: its settlement date, period
            // and publish time lead each row.
            const QStringList lead = t.table->isInstant()
                ? QStringList{"Settlement date", "Settlement period", "Published (UTC)"}
                : QStringList();
            const QStringList header = lead
                + QStringList{"Fuel type", "Fuel", QString::fromUtf8(t.amount), "Share (%)"};
            QCOMPARE(file.first(), header);
            QCOMPARE(file.size() - 1, t.table->rows().size());
            QStringList shownNames;
            for (const generation::FuelRowView &row : t.table->rows())
                shownNames.append(row.name);
            QCOMPARE(columnOf(file, QStringLiteral("Fuel")), shownNames);
            if (t.table->isInstant()) {
                const FuelInstRecord &reading = state.fuelInst().first();
                QVERIFY(QDate::fromString(reading.settlementDate, Qt::ISODate).isValid());
                QVERIFY(reading.settlementPeriod > 0);
                const qsizetype rows = file.size() - 1;
                QCOMPARE(columnOf(file, QStringLiteral("Settlement date")), QStringList(rows, reading.settlementDate));
                QCOMPARE(columnOf(file, QStringLiteral("Settlement period")),
                         QStringList(rows, QString::number(reading.settlementPeriod)));
                QCOMPARE(utcTime(file.at(1).at(2)), reading.publishTime);
            }
            // The table shows whole MW, or GWh with one decimal, of these.
            const double first = num(file.at(1).at(lead.size() + 2));
            const QString shown = t.table->rows().first().value;
            QCOMPARE(QString::number(t.table->isInstant() ? first : first / 1000.0, 'f', t.table->isInstant() ? 0 : 1),
                     shown);
        }
    }

    void wind()
    {
        WindForecastState state(Services::allAt(m_sim->origin()));
        QVERIFY(settled({state.status()}));
        QCOMPARE(ids(state.exports()), QStringList{QStringLiteral("wind-forecast")});
        // The screen's word once in the suggested name.
        QVERIFY2(QRegularExpression(QStringLiteral("^wattmere-wind-forecast-\\d{4}-\\d\\d-\\d\\d\\.csv$"))
                     .match(firstEntry(state.exports(), "fileName"))
                     .hasMatch(),
                 qPrintable(firstEntry(state.exports(), "fileName")));
        const Rows file = exported(state, QStringLiteral("wind-forecast"));
        QVERIFY(!file.isEmpty());
        QCOMPARE(file.first(),
                 (QStringList{"Settlement date", "Settlement period", "Start (UTC)", "Forecast wind generation (MW)",
                              "Actual wind generation (MW)", "Forecast published (UTC)"}));
        // One row per chart position: the forecast line's values, the actual
        // where the chart has one.
        const ForecastChartData &chart = state.chart()->data();
        QCOMPARE(file.size() - 1, chart.forecast.size());
        for (qsizetype i = 0; i < chart.forecast.size(); ++i)
            QCOMPARE(num(file.at(i + 1).at(3)), chart.forecast.at(i).y());
        QVERIFY(!chart.actual.isEmpty());
        for (const QPointF &p : chart.actual)
            QCOMPARE(num(file.at(int(p.x()) + 1).at(4)), p.y());
        const QStringList actual = columnOf(file, QStringLiteral("Actual wind generation (MW)"));
        QCOMPARE(actual.size() - actual.count(QString()), chart.actual.size());
        // UTC times, ascending; the settlement fields of each start.
        QDateTime previous;
        for (const QStringList &row : file.mid(1)) {
            const QDateTime start = utcTime(row.at(2));
            QVERIFY2(start.isValid(), qPrintable(row.at(2)));
            QVERIFY(!previous.isValid() || previous <= start);
            previous = start;
            const QDate day = QDate::fromString(row.at(0), Qt::ISODate);
            QVERIFY(clock::settlementPeriodStart(day, row.at(1).toLongLong()) <= start);
            QVERIFY(clock::settlementPeriodStart(day, row.at(1).toLongLong()).secsTo(start) < 1800);
        }
    }

    // (Positions with neither line: tst_demand_model.)
    void demand_data()
    {
        QTest::addColumn<int>("lookahead");
        QTest::addColumn<bool>("actuals");
        QTest::newRow("today") << 0 << true;
        QTest::newRow("current +2 days") << 1 << true;
        QTest::newRow("current +2 days, no actuals") << 1 << false;
    }

    void demand()
    {
        QFETCH(int, lookahead);
        QFETCH(bool, actuals);
        if (!actuals)
            QVERIFY(m_sim->setFaultMode(QStringLiteral("/bmrs/api/v1/datasets/FUELHH"), QStringLiteral("empty")));
        DemandState state(Services::allAt(m_sim->origin()));
        QVERIFY(settled({state.status()}));
        if (lookahead != 0) {
            state.selectLookahead(lookahead);
            QVERIFY(settled({state.status()}));
        }
        QCOMPARE(ids(state.exports()), QStringList{QStringLiteral("demand-forecast")});
        QVERIFY2(QRegularExpression(QStringLiteral("^wattmere-demand-forecast-\\d{4}-\\d\\d-\\d\\d\\.csv$"))
                     .match(firstEntry(state.exports(), "fileName"))
                     .hasMatch(),
                 qPrintable(firstEntry(state.exports(), "fileName")));
        const Rows file = exported(state, QStringLiteral("demand-forecast"));
        QVERIFY(!file.isEmpty());
        QCOMPARE(file.first(),
                 (QStringList{"Settlement date", "Settlement period", "Start (UTC)", "Forecast demand (MW)",
                              "Actual demand (MW)", "Demand incl. embedded (MW)"}));
        // One row per position of the chart (its bottom labels), each line's
        // value at its own position, empty where the chart has none.
        const ForecastChartData &chart = state.chart()->data();
        QCOMPARE(file.size() - 1, chart.labels.size());
        QStringList forecastAt(chart.labels.size());
        QStringList actualAt(chart.labels.size());
        QStringList embeddedAt(chart.labels.size());
        for (const QPointF &p : chart.companion)
            embeddedAt[qsizetype(p.x())] = QString::number(p.y());
        for (const QPointF &p : chart.forecast)
            forecastAt[qsizetype(p.x())] = QString::number(p.y());
        for (const QPointF &p : chart.actual)
            actualAt[qsizetype(p.x())] = QString::number(p.y());
        QStringList forecastCells;
        QStringList actualCells;
        QStringList embeddedCells;
        for (const QStringList &row : file.mid(1)) {
            forecastCells.append(row.at(3).isEmpty() ? QString() : QString::number(num(row.at(3))));
            actualCells.append(row.at(4).isEmpty() ? QString() : QString::number(num(row.at(4))));
            embeddedCells.append(row.at(5).isEmpty() ? QString() : QString::number(num(row.at(5))));
        }
        QCOMPARE(forecastCells, forecastAt);
        QCOMPARE(actualCells, actualAt);
        QCOMPARE(embeddedCells, embeddedAt);
        if (!actuals) {
            QVERIFY(chart.actual.isEmpty());
            QCOMPARE(actualCells, QStringList(chart.labels.size()));
        }
        QList<double> forecast;
        QList<double> actual;
        for (const QStringList &row : file.mid(1)) {
            if (!row.at(3).isEmpty())
                forecast.append(num(row.at(3)));
            if (!row.at(4).isEmpty())
                actual.append(num(row.at(4)));
            QVERIFY2(utcTime(row.at(2)).isValid(), qPrintable(row.at(2)));
            QCOMPARE(clock::settlementPeriodStart(QDate::fromString(row.at(0), Qt::ISODate), row.at(1).toLongLong()),
                     utcTime(row.at(2)));
        }
        QList<double> chartForecast;
        QList<double> chartActual;
        for (const QPointF &p : chart.forecast)
            chartForecast.append(p.y());
        for (const QPointF &p : chart.actual)
            chartActual.append(p.y());
        QCOMPARE(forecast, chartForecast);
        QCOMPARE(actual, chartActual);
        // Half an hour apart from the first row to the last.
        const QDateTime first = utcTime(file.at(1).at(2));
        const QDateTime last = utcTime(file.last().at(2));
        QVERIFY(first < last);
        QCOMPARE(first.secsTo(last) % 1800, 0);
    }

    void prices()
    {
        PricesState state(Services::allAt(m_sim->origin()));
        QVERIFY(settled({state.status()}));
        QCOMPARE(ids(state.exports()), (QStringList{"sip", "mid", "periods"}));
        const prices::PricesView &view = state.view();
        const QString day = view.day.toString(Qt::ISODate);

        const Rows sip = exported(state, QStringLiteral("sip"));
        QVERIFY(!sip.isEmpty());
        QCOMPARE(sip.first(),
                 (QStringList{"Settlement date", "Settlement period", "Start (UTC)", "System buy price (£/MWh)",
                              "System sell price (£/MWh)"}));
        const QList<charts::LineSeries> series = state.sipSeries();
        QCOMPARE(sip.size() - 1, series.first().points.size());
        for (qsizetype i = 0; i < series.first().points.size(); ++i) {
            QCOMPARE(num(sip.at(i + 1).at(1)), series.at(0).points.at(i).x());
            QCOMPARE(num(sip.at(i + 1).at(3)), series.at(0).points.at(i).y());
            QCOMPARE(num(sip.at(i + 1).at(4)), series.at(1).points.at(i).y());
        }
        QCOMPARE(sip.at(1).at(0), day);

        const Rows mid = exported(state, QStringLiteral("mid"));
        QVERIFY(!mid.isEmpty());
        QCOMPARE(mid.first().mid(3), (QStringList{"Provider", "Price (£/MWh)"}));
        const QList<charts::LineSeries> midSeries = state.midSeries();
        QCOMPARE(mid.size() - 1, midSeries.first().points.size());
        QCOMPARE(columnOf(mid, QStringLiteral("Provider")).first(), QStringLiteral("APXMIDP"));
        QCOMPARE(num(mid.last().at(4)), midSeries.first().points.last().y());

        // The table's rows, latest period first, with the unrounded values.
        const Rows periods = exported(state, QStringLiteral("periods"));
        QVERIFY(!periods.isEmpty());
        QCOMPARE(periods.first(),
                 (QStringList{"Settlement date", "Settlement period", "Start (UTC)", "System buy price (£/MWh)",
                              "System sell price (£/MWh)", "Average market index price (£/MWh)",
                              "Net imbalance volume (MWh)"}));
        const QList<QVariantMap> rows = test::modelRows(*state.tableRows());
        QCOMPARE(periods.size() - 1, rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantMap &shown = rows.at(i);
            QCOMPARE(periods.at(i + 1).at(1), shown.value(QStringLiteral("period")).toString());
            // The time the table shows is the UTC start.
            QCOMPARE(utcTime(periods.at(i + 1).at(2)).toString(QStringLiteral("HH:mm")),
                     shown.value(QStringLiteral("time")).toString());
        }
        const qint64 latest = view.tablePeriods.first();
        QCOMPARE(num(periods.at(1).at(3)), view.pricesByPeriod.value(latest).systemBuyPrice);
        QCOMPARE(num(periods.at(1).at(5)), view.averageMid.value(latest));
        QCOMPARE(num(periods.at(1).at(6)), view.pricesByPeriod.value(latest).netImbalanceVolume);

        // Combined: one chart of every line instead of the two.
        state.setCombined(true);
        QCOMPARE(ids(state.exports()), (QStringList{"sip-mid", "periods"}));
        const Rows both = exported(state, QStringLiteral("sip-mid"));
        QVERIFY(!both.isEmpty());
        QCOMPARE(both.first().mid(3), (QStringList{"Series", "Price (£/MWh)"}));
        qsizetype points = 0;
        for (const charts::LineSeries &line : state.combinedSeries())
            points += line.points.size();
        QCOMPARE(both.size() - 1, points);
        QCOMPARE(columnOf(both, QStringLiteral("Series")).first(), QStringLiteral("SBP"));
        QCOMPARE(columnOf(both, QStringLiteral("Series")).last(), QStringLiteral("MID APXMIDP"));
        QVERIFY(state.exportCsv(QStringLiteral("sip"), QUrl::fromLocalFile(m_dir.filePath("x.csv")))
                    .startsWith(QStringLiteral("Could not save x.csv: ")));
    }

    // A failed load offers nothing to export.
    void failedLoadOffersNothing()
    {
        QVERIFY(m_sim->setFault(QStringLiteral("/bmrs/api/v1/balancing/settlement/system-prices"), 500));
        PricesState state(Services::allAt(m_sim->origin()));
        QVERIFY(QTest::qWaitFor([&] { return !state.status()->loading(); }, kGuardMs));
        QVERIFY(state.status()->failed());
        QCOMPARE(state.exports()->count(), 0);
        const QString path = m_dir.filePath(QStringLiteral("failed-periods.csv"));
        QCOMPARE(state.exportCsv(QStringLiteral("periods"), QUrl::fromLocalFile(path)),
                 QStringLiteral("Could not save failed-periods.csv: this section has no data to export"));
        QVERIFY(!QFile::exists(path));
    }

    // The shown view only: the SIP chart, the fleet under its filter, the
    // BSUoS days.
    void kestrane()
    {
        KestraneState state(Services::allAt(m_sim->origin()));
        QVERIFY(settled({state.sipStatus(), state.bmuStatus(), state.bsuosStatus()}));
        QCOMPARE(ids(state.exports()), QStringList{QStringLiteral("sip-model")});
        const Rows sip = exported(state, QStringLiteral("sip-model"));
        QVERIFY(!sip.isEmpty());
        QCOMPARE(sip.first(),
                 (QStringList{"Settlement date", "Settlement period", "Start (UTC)", "Base SIP (£/MWh)",
                              "Low SIP (£/MWh)", "High SIP (£/MWh)", "Actual SIP (£/MWh)"}));
        QCOMPARE(sip.size() - 1, state.sip()->rows().size());
        // Each drawn line's points are the non-empty cells of its column.
        for (const charts::LineSeries &line : state.sip()->content().series) {
            const QStringList cells = columnOf(sip, line.name + QStringLiteral(" SIP (£/MWh)"));
            QList<QPointF> points;
            for (qsizetype i = 0; i < cells.size(); ++i) {
                if (!cells.at(i).isEmpty())
                    points.append(QPointF(num(sip.at(i + 1).at(1)), num(cells.at(i))));
            }
            QCOMPARE(points, line.points);
        }
        QVERIFY(utcTime(sip.at(1).at(2)).isValid());

        state.selectSegment(KestraneState::FleetStatus);
        QCOMPARE(ids(state.exports()), QStringList{QStringLiteral("fleet")});
        Rows fleet = exported(state, QStringLiteral("fleet"));
        QVERIFY(!fleet.isEmpty());
        QCOMPARE(fleet.first(),
                 (QStringList{"Settlement period", "BMU", "Fuel type", "Status", "FPN (MW)", "MEL (MW)",
                              "Forecast usable output (MW)"}));
        const QList<BmuStatusRecord> shown = state.fleet()->content().shown;
        QCOMPARE(fleet.size() - 1, shown.size());
        QCOMPARE(fleet.at(1).at(1), shown.first().bmuName);
        QCOMPARE(num(fleet.last().at(4)), shown.last().fpn);
        state.selectFilter(QStringLiteral("Generating"));
        QCOMPARE(firstEntry(state.exports(), "title"), QStringLiteral("BMU fleet (Generating)"));
        fleet = exported(state, QStringLiteral("fleet"));
        QCOMPARE(fleet.size() - 1, state.fleet()->content().shown.size());
        QVERIFY(fleet.size() - 1 < shown.size());
        for (const QString &status : columnOf(fleet, QStringLiteral("Status")))
            QCOMPARE(status, QStringLiteral("Generating"));

        state.selectSegment(KestraneState::BsuosSip);
        QCOMPARE(ids(state.exports()), QStringList{QStringLiteral("bsuos")});
        const Rows bsuos = exported(state, QStringLiteral("bsuos"));
        QVERIFY(!bsuos.isEmpty());
        QCOMPARE(bsuos.first(), (QStringList{"Date", "BSUoS tariff (£/MWh)", "Average actual SIP (£/MWh)"}));
        const QList<kestrane::DailyPoint> &days = state.bsuos()->content().days;
        QCOMPARE(bsuos.size() - 1, days.size());
        QCOMPARE(bsuos.at(1).at(0), days.first().day.toUTC().date().toString(Qt::ISODate));
        QCOMPARE(bsuos.last().at(0), days.last().day.toUTC().date().toString(Qt::ISODate));
        QCOMPARE(num(bsuos.at(1).at(1)), *days.first().bsuos);
    }
};

QTEST_MAIN(TestScreenExport)
#include "tst_screen_export.moc"
