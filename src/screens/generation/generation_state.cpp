#include "generation_state.h"

#include "screens/common/clock.h"
#include "screens/common/first_failure.h"
#include "screens/common/format.h"
#include "services/bmrs_service.h"
#include "services/services.h"
#include "widgets/fuel_colour.h"

#include <QLocale>
#include <QMap>
#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wattmere {

namespace generation {

namespace {

constexpr qint64 kDaySecs = 86'400;
constexpr qint64 kWeekSecs = 7 * kDaySecs;
constexpr qint64 kFourWeekSecs = 28 * kDaySecs;

// Sums per key, keys in the order first met.
struct KeyedSums
{
    QStringList keys;
    QHash<QString, double> sums;

    void add(const QString &key, double value)
    {
        auto it = sums.find(key);
        if (it == sums.end()) {
            keys.append(key);
            sums.insert(key, value);
        } else {
            *it += value;
        }
    }
};

QList<FuelEntry> entriesFrom(const KeyedSums &sums, double factor, format::Quantity quantity, bool simplify)
{
    double grandTotal = 0;
    for (const QString &key : sums.keys)
        grandTotal += sums.sums.value(key);
    // Shares of a total no system could reach (or that overflowed) are no shares.
    if (!format::isPhysical(factor * grandTotal, quantity))
        grandTotal = std::numeric_limits<double>::quiet_NaN();
    QList<FuelEntry> entries;
    entries.reserve(sums.keys.size());
    for (const QString &key : sums.keys) {
        const double sum = sums.sums.value(key);
        entries.append({key, factor * sum,
                        std::isnan(grandTotal) ? grandTotal : grandTotal > 0 ? sum / grandTotal * 100.0 : 0.0});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FuelEntry &a, const FuelEntry &b) { return a.amount > b.amount; });
    if (simplify)
        entries.removeIf([](const FuelEntry &e) { return e.amount == 0.0; });
    return entries;
}

} // namespace

QList<FuelEntry> periodEntries(const QList<FuelHhRecord> &records, bool simplify)
{
    KeyedSums sums;
    for (const FuelHhRecord &r : records)
        sums.add(FuelColour::normalise(r.fuelType, simplify), r.generation);
    return entriesFrom(sums, 0.5, format::Quantity::Energy, simplify);
}

QList<FuelEntry> instantEntries(const QList<FuelInstRecord> &records, bool simplify)
{
    KeyedSums sums;
    for (const FuelInstRecord &r : records)
        sums.add(FuelColour::normalise(r.fuelType, simplify), r.generation);
    return entriesFrom(sums, 1.0, format::Quantity::Power, simplify);
}

FuelRowView rowView(const FuelEntry &entry, bool isInstant)
{
    return {FuelColour::labelForType(entry.fuelType), QColor::fromRgba(FuelColour::forTypeRgb(entry.fuelType)),
            isInstant ? format::fixedOf(format::Quantity::Power, entry.amount, 0)
                      : format::fixedOf(format::Quantity::Energy, entry.amount, 1, 1000.0),
            format::isPhysical(entry.percent, format::Quantity::Percent)
                ? format::fixed(entry.percent, 0) + QLatin1Char('%')
                : QString::fromUtf16(format::kNoValue)};
}

double ZoomRule::in(double zoom) const
{
    return std::clamp(zoom + step, min, max);
}

double ZoomRule::out(double zoom) const
{
    return std::clamp(zoom - step, min, max);
}

QString zoomText(double zoom)
{
    return QString::number(std::llround(zoom * 100.0)) + QLatin1Char('%');
}

QStringList fuelOrder(const QStringList &keysInOrder, const QHash<QString, double> &totals)
{
    QStringList order = keysInOrder;
    std::stable_sort(order.begin(), order.end(), [&totals](const QString &a, const QString &b) {
        return totals.value(a) > totals.value(b);
    });
    return order;
}

QList<charts::BarGroup> halfHourlyBars(const QList<FuelHhRecord> &records, bool simplify)
{
    QMap<qint64, QHash<QString, double>> byPeriod; // ascending period
    KeyedSums totals;
    for (const FuelHhRecord &r : records) {
        const QString key = FuelColour::normalise(r.fuelType, simplify);
        byPeriod[r.settlementPeriod][key] += r.generation;
        totals.add(key, r.generation);
    }
    const QStringList order = fuelOrder(totals.keys, totals.sums);

    QList<charts::BarGroup> bars;
    bars.reserve(byPeriod.size());
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it) {
        charts::BarGroup bar;
        bar.x = double(it.key());
        double total = 0;
        for (const double v : it.value())
            total += v;
        bar.total = total;
        for (const QString &key : order) {
            const double v = it.value().value(key);
            if (v > 0)
                bar.segments.append({v, QColor::fromRgba(FuelColour::forTypeRgb(key))});
        }
        bars.append(bar);
    }
    return bars;
}

HalfHourlyGeometry halfHourlyGeometry(int bars, double width, double zoom)
{
    HalfHourlyGeometry g;
    g.slot = bars > 0 ? (width - 16 - 40) / bars * zoom : 10 * zoom;
    g.barWidth = std::clamp(0.72 * g.slot, 2.0, 60.0);
    g.barSpacing = 0.28 * g.slot;
    g.chartWidth = std::max(bars * g.slot + 40, width - 16);
    return g;
}

int halfHourlyLabelInterval(double zoom)
{
    return zoom >= 3.0 ? 2 : 4;
}

QString halfHourlyBottomLabel(double value)
{
    return QStringLiteral("SP") + QString::number(std::llround(value));
}

QString halfHourlyLeftLabel(double megawatts)
{
    return format::fixedOf(format::Quantity::Power, megawatts, 0, 1000.0);
}

QString halfHourlyTooltip(const charts::BarGroup &bar)
{
    return QStringLiteral("SP %1\n%2 GW").arg(std::llround(bar.resolvedX(0))).arg(format::fixedOf(format::Quantity::Power, bar.resolvedTotal(), 1, 1000.0));
}

DailyBars dailyBars(const QList<FuelHhRecord> &records, int daysPerBar, bool simplify)
{
    QMap<QString, QHash<QString, double>> byDate; // ascending date text
    KeyedSums totals;
    for (const FuelHhRecord &r : records) {
        const QString key = FuelColour::normalise(r.fuelType, simplify);
        byDate[r.settlementDate][key] += r.generation;
        totals.add(key, r.generation);
    }
    const QStringList order = fuelOrder(totals.keys, totals.sums);

    // Runs of `daysPerBar` consecutive dates, each named by its first date.
    const int run = std::max(1, daysPerBar);
    QList<QPair<QString, QHash<QString, double>>> runs;
    int inRun = 0;
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it) {
        if (inRun == 0)
            runs.append({it.key(), {}});
        for (auto k = it.value().cbegin(); k != it.value().cend(); ++k)
            runs.back().second[k.key()] += k.value();
        inRun = (inRun + 1) % run;
    }

    DailyBars out;
    for (const auto &[date, sums] : runs) {
        charts::BarGroup bar;
        double total = 0;
        for (const double v : sums)
            total += v;
        bar.total = total * 0.5 / 1000.0;
        for (const QString &key : order) {
            const double v = sums.value(key);
            if (v > 0)
                bar.segments.append({v * 0.5 / 1000.0, QColor::fromRgba(FuelColour::forTypeRgb(key))});
        }
        out.dates.append(date);
        out.bars.append(bar);
    }
    return out;
}

DailyGeometry dailyGeometry(int bars, double width, double zoom)
{
    DailyGeometry g;
    g.barWidth = (bars > 10 ? 12.0 : 18.0) * zoom;
    g.barSpacing = 4;
    g.chartWidth = bars * (g.barWidth + 4) + 50;
    g.boxWidth = std::max(g.chartWidth, width - 16);
    return g;
}

QString dailyBottomLabel(const QStringList &dates, double value, const QString &format)
{
    const qsizetype bars = dates.size();
    if (value != std::floor(value) || value < 0 || value >= double(bars))
        return {};
    const auto i = qsizetype(value);
    if (bars >= 15 && i % 2 == 1)
        return {};
    const QDate date = QDate::fromString(dates.at(i), kApiFmt);
    if (!date.isValid())
        return {};
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, format);
}

QString dailyLeftLabel(double gigawattHours)
{
    return format::fixedOf(format::Quantity::Energy, gigawattHours * 1000.0, 0, 1000.0);
}

QString dailyRangeText(const QStringList &dates, int daysPerBar)
{
    if (dates.isEmpty())
        return QStringLiteral("No data");
    const auto shown = [](const QString &date) {
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(QDate::fromString(date, kApiFmt), QStringLiteral("dd MMM yyyy"));
    };
    const QString span = shown(dates.first()) + QStringLiteral(" to ") + shown(dates.last());
    if (daysPerBar <= 1)
        return span;
    if (daysPerBar == 7)
        return QStringLiteral("Weeks starting ") + span;
    return QStringLiteral("Runs of %1 days starting ").arg(daysPerBar) + span;
}

QString dailyTooltip(const QStringList &dates, int index, const charts::BarGroup &bar)
{
    const QString date = index >= 0 && index < dates.size() ? dates.at(index) : QString();
    return date + QLatin1Char('\n') + format::fixedOf(format::Quantity::Energy, bar.resolvedTotal() * 1000.0, 0, 1000.0)
        + QStringLiteral(" GWh");
}

QString sevenDayCutoff(const QDateTime &nowUtc)
{
    return format::date(nowUtc.toUTC().addSecs(-kWeekSecs), kApiFmt);
}

QList<FuelHhRecord> lastSevenDays(const QList<FuelHhRecord> &records, const QDateTime &nowUtc)
{
    const QString cutoff = sevenDayCutoff(nowUtc);
    QList<FuelHhRecord> kept;
    for (const FuelHhRecord &r : records) {
        if (r.settlementDate >= cutoff)
            kept.append(r);
    }
    return kept;
}

} // namespace generation

// ---- FuelTableModel -------------------------------------------------------------

FuelTableModel::FuelTableModel(QString title, QString unit, bool isInstant, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_unit(std::move(unit))
    , m_instant(isInstant)
{
}

QVariantList FuelTableModel::rowList() const
{
    QVariantList list;
    for (const generation::FuelRowView &row : m_rows) {
        list.append(QVariantMap{{QStringLiteral("name"), row.name},
                                {QStringLiteral("colour"), row.colour},
                                {QStringLiteral("value"), row.value},
                                {QStringLiteral("share"), row.share}});
    }
    return list;
}

void FuelTableModel::setEntries(const QList<generation::FuelEntry> &entries)
{
    QList<generation::FuelRowView> rows;
    rows.reserve(entries.size());
    for (const generation::FuelEntry &entry : entries)
        rows.append(generation::rowView(entry, m_instant));
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    Q_EMIT changed();
}

// ---- HalfHourlyChartModel -------------------------------------------------------

HalfHourlyChartModel::HalfHourlyChartModel(QObject *parent)
    : QObject(parent)
{
    m_leftLabeler.setFunction(&generation::halfHourlyLeftLabel);
    m_bottomLabeler.setFunction(&generation::halfHourlyBottomLabel);
    m_tooltips.setBarFunction([](int, const charts::BarGroup &bar) {
        return QList<charts::TooltipEntry>{{generation::halfHourlyTooltip(bar), Qt::white}};
    });
    updateGeometry();
}

void HalfHourlyChartModel::setAvailableWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    updateGeometry();
}

void HalfHourlyChartModel::setRecords(const QList<FuelHhRecord> &records, bool simplify)
{
    QList<charts::BarGroup> bars = generation::halfHourlyBars(records, simplify);
    const bool countChanged = bars.size() != m_bars.size();
    if (bars != m_bars) {
        m_bars = std::move(bars);
        Q_EMIT barsChanged();
    }
    if (countChanged)
        updateGeometry();
}

void HalfHourlyChartModel::zoomIn()
{
    setZoom(generation::kHalfHourlyZoom.in(m_zoom));
}

void HalfHourlyChartModel::zoomOut()
{
    setZoom(generation::kHalfHourlyZoom.out(m_zoom));
}

void HalfHourlyChartModel::resetZoom()
{
    setZoom(1.0);
}

void HalfHourlyChartModel::setZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    updateGeometry();
}

void HalfHourlyChartModel::updateGeometry()
{
    m_geometry = generation::halfHourlyGeometry(int(m_bars.size()), m_width, m_zoom);
    m_geometry.chartWidth = std::max(0.0, m_geometry.chartWidth);
    m_geometry.barSpacing = std::max(0.0, m_geometry.barSpacing);
    Q_EMIT layoutChanged();
}

// ---- DailyBarChartModel ---------------------------------------------------------

DailyBarChartModel::DailyBarChartModel(int daysPerBar, QString labelFormat, QObject *parent)
    : QObject(parent)
    , m_daysPerBar(daysPerBar)
    , m_labelFormat(std::move(labelFormat))
{
    m_leftLabeler.setFunction(&generation::dailyLeftLabel);
    m_bottomLabeler.setFunction(
        [this](double v) { return generation::dailyBottomLabel(m_data.dates, v, m_labelFormat); });
    m_tooltips.setBarFunction([this](int index, const charts::BarGroup &bar) {
        return QList<charts::TooltipEntry>{{generation::dailyTooltip(m_data.dates, index, bar), Qt::white}};
    });
    updateGeometry();
}

void DailyBarChartModel::setAvailableWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    updateGeometry();
}

void DailyBarChartModel::setRecords(const QList<FuelHhRecord> &records, bool simplify)
{
    generation::DailyBars data = generation::dailyBars(records, m_daysPerBar, simplify);
    if (data.dates == m_data.dates && data.bars == m_data.bars)
        return;
    const bool countChanged = data.bars.size() != m_data.bars.size();
    m_data = std::move(data);
    Q_EMIT barsChanged();
    Q_EMIT m_bottomLabeler.changed();
    Q_EMIT m_tooltips.changed();
    if (countChanged)
        updateGeometry();
}

void DailyBarChartModel::zoomIn()
{
    setZoom(generation::kDailyZoom.in(m_zoom));
}

void DailyBarChartModel::zoomOut()
{
    setZoom(generation::kDailyZoom.out(m_zoom));
}

void DailyBarChartModel::setZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    updateGeometry();
}

void DailyBarChartModel::updateGeometry()
{
    m_geometry = generation::dailyGeometry(int(m_data.bars.size()), m_width, m_zoom);
    m_geometry.boxWidth = std::max(0.0, m_geometry.boxWidth);
    Q_EMIT layoutChanged();
}

// ---- PowerSourceGuide -----------------------------------------------------------

namespace {

struct HelpEntry
{
    const char *code;
    const char *summary;
    const char *description;
    QList<const char *> bullets;
};

struct IntcData
{
    const char *code;
    const char *name;
    const char *country;
    const char *capacity;
    const char *description;
};

const QList<QPair<const char *, QList<HelpEntry>>> &fuelSections()
{
    static const QList<QPair<const char *, QList<HelpEntry>>> sections{
        {"Gas",
         {{"OCGT", "Fast but inefficient — grid's backup peaker",
           "Air is compressed, mixed with gas and burned directly to spin a turbine. The hot exhaust is vented and "
           "wasted.",
           {"Starts in minutes — very fast response", "Efficiency ~35–40%", "High fuel cost per MWh",
            "Used for peak demand and emergencies"}},
          {"CCGT", "Efficient, steady — main workhorse gas station",
           "Same gas turbine as OCGT, but hot exhaust heats steam to drive a second turbine — recovering otherwise "
           "wasted energy.",
           {"Efficiency ~55–65%", "Slower to start than OCGT", "Lower cost per MWh",
            "Used for baseload or mid-merit generation"}}}},
        {"Nuclear",
         {{"NUCLEAR", "High-output zero-carbon baseload",
           "Controlled fission of uranium generates intense heat, boiling water into steam to drive turbines.",
           {"Zero carbon during operation", "Very high capacity factors (80–90%)",
            "Cannot ramp quickly — runs continuously as baseload", "Long lead times, high capital cost"}}}},
        {"Renewables",
         {{"WIND", "GB's largest renewable source",
           "Includes both onshore wind farms and large offshore arrays (e.g. Hornsea, Dogger Bank). Output varies "
           "with wind conditions.",
           {"Zero fuel cost, zero carbon when operating", "Intermittent — depends on weather",
            "GB has some of the best offshore wind resources in Europe"}},
          {"BIOMASS", "Converted coal plants burning wood pellets",
           "Mostly Drax Power Station (North Yorkshire), converted from coal. Burns compressed wood pellets, largely "
           "imported.",
           {"Classed as renewable under UK policy", "Dispatchable — can be controlled unlike wind/solar",
            "Provides flexibility that intermittent renewables cannot", "Carbon accounting is contested"}},
          {"NPSHYD", "Conventional hydro — run-of-river and reservoir dams",
           "Non-Pumped Storage Hydro. Water flows downhill through turbines. Mostly in Scotland and Wales.",
           {"Clean, dispatchable power", "Limited by rainfall and reservoir levels",
            "Does not store purchased energy (unlike Pumped Storage)"}}}},
        {"Storage",
         {{"PS", "The grid's giant rechargeable battery",
           "Water is pumped uphill to a reservoir during cheap/surplus generation, then released through turbines "
           "during peak demand.\n\nNegative values mean it is currently pumping (consuming power).",
           {"Fastest large-scale response on the grid", "Stores and returns energy at ~75–80% efficiency",
            "Key sites: Dinorwig (Wales), Cruachan (Scotland)",
            "Negative = charging (pumping);  Positive = discharging (generating)"}}}},
        {"Fossil (legacy)",
         {{"COAL", "Phased out — last plant closed September 2024",
           "Ratcliffe-on-Soar, the last GB coal plant, closed in September 2024. GB was the birthplace of coal power "
           "and is now coal-free.",
           {"Highest carbon intensity of any mainstream fuel type", "Only dispatched in extreme emergencies",
            "GB achieved full coal-free status in 2024"}},
          {"OIL", "Emergency and island-grid use only",
           "Oil-fired generation is negligible on the main GB grid. Mainly used in remote island grids and as "
           "emergency backup.",
           {"Very high fuel cost", "High carbon intensity", "Rarely seen above zero on the mainland grid"}},
          {"OTHER", "Miscellaneous smaller sources",
           "Catch-all for generation types not separately metered by Elexon — may include small embedded "
           "generators, waste-to-energy, and similar.",
           {}}}},
    };
    return sections;
}

const QList<IntcData> &interconnectors()
{
    static const QList<IntcData> list{
        {"INTFR", "IFA", "France", "2,000 MW",
         "Interconnexion France–Angleterre. Two cables under the English Channel — the original GB–France link, "
         "operational since 1986."},
        {"INTIFA2", "IFA2", "France", "1,000 MW",
         "A second independent cable between Normandy and Fareham (Hampshire). Operational since 2021."},
        {"INTELE", "ElecLink", "France", "1,000 MW",
         "Runs through the Channel Tunnel alongside Eurostar, linking Peuplingues (France) to Sellindge (Kent). "
         "Operational since 2022."},
        {"INTELEC", "ElecLink (alt code)", "France", "1,000 MW",
         "Alternative BMRS reporting code sometimes used for ElecLink capacity flows."},
        {"INTNED", "BritNed", "Netherlands", "1,000 MW",
         "Subsea cable between Maasvlakte (Netherlands) and the Isle of Grain (Kent). Operational since 2011."},
        {"INTNEM", "NEMO Link", "Belgium", "1,000 MW",
         "Links Richborough (Kent) to Herdersbrug (Belgium). Operational since 2019."},
        {"INTNSL", "North Sea Link", "Norway", "1,400 MW",
         "World's longest subsea power cable (720 km), linking Blyth (Northumberland) to Kvilldal (Norway). "
         "Operational since 2021. Enables GB to trade surplus renewables for Norwegian hydropower."},
        {"INTVKL", "Viking Link", "Denmark", "1,400 MW",
         "Links Bicker Fen (Lincolnshire) to Revsing (Denmark). Operational since late 2023. Currently Europe's "
         "longest subsea cable at 765 km."},
        {"INTIRL", "Moyle", "Northern Ireland", "500 MW",
         "Subsea cable between Ballycronan More (Northern Ireland) and Auchencrosh (South Ayrshire, Scotland)."},
        {"INTEW", "East-West", "Republic of Ireland", "500 MW",
         "Links Rush North Beach (Co. Dublin) to Shotton (Wales). Enables power trading between GB and the "
         "Republic of Ireland."},
        {"INTGRNL", "Greenlink", "Republic of Ireland", "500 MW",
         "Operational since 2024, linking Great Island (Co. Wexford) to Pembroke (Wales). The newest GB–Ireland "
         "interconnector."},
    };
    return list;
}

QVariantMap textItem(const char *kind, const QString &text)
{
    return {{QStringLiteral("kind"), QString::fromUtf8(kind)}, {QStringLiteral("text"), text}};
}

} // namespace

PowerSourceGuide::PowerSourceGuide(QObject *parent)
    : QObject(parent)
{
}

QVariantList PowerSourceGuide::items()
{
    QVariantList items;
    for (const auto &[heading, entries] : fuelSections()) {
        items.append(textItem("section", QString::fromUtf8(heading)));
        for (const HelpEntry &e : entries) {
            const QString code = QString::fromUtf8(e.code);
            QStringList bullets;
            for (const char *b : e.bullets)
                bullets.append(QString::fromUtf8(b));
            items.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                                     {QStringLiteral("code"), code},
                                     {QStringLiteral("colour"), QColor::fromRgba(FuelColour::forTypeRgb(code))},
                                     {QStringLiteral("title"), FuelColour::labelForType(code)},
                                     {QStringLiteral("summary"), QString::fromUtf8(e.summary)},
                                     {QStringLiteral("description"), QString::fromUtf8(e.description)},
                                     {QStringLiteral("bullets"), bullets}});
        }
    }
    items.append(textItem("section", QStringLiteral("Interconnectors")));
    items.append(textItem(
        "note", QStringLiteral("Positive = importing power into GB.  Negative = exporting power out of GB.")));
    for (const IntcData &d : interconnectors()) {
        const QString code = QString::fromUtf8(d.code);
        items.append(QVariantMap{
            {QStringLiteral("kind"), QStringLiteral("interconnector")},
            {QStringLiteral("code"), code},
            {QStringLiteral("colour"), QColor::fromRgba(FuelColour::forTypeRgb(code))},
            {QStringLiteral("title"), QString::fromUtf8(d.name) + QStringLiteral(" — ") + QString::fromUtf8(d.country)},
            {QStringLiteral("subtitle"), code + QStringLiteral("  ·  ") + QString::fromUtf8(d.capacity)},
            {QStringLiteral("description"), QString::fromUtf8(d.description)}});
    }
    return items;
}

qreal PowerSourceGuide::dragged(qreal size, qreal dy, qreal height)
{
    if (!(height > 0))
        return std::clamp(size, minSize(), maxSize());
    return std::clamp(size - dy / height, minSize(), maxSize());
}

// ---- GenerationState ------------------------------------------------------------

GenerationState::GenerationState(const Services &services, QObject *parent)
    : QObject(parent)
    , m_service(services.bmrs())
{
    init();
}

GenerationState::~GenerationState() = default;

void GenerationState::init()
{
    m_selectedDayStatus = new LoadStatus(this);
    m_statsStatus = new LoadStatus(this);
    m_multiDayStatus = new LoadStatus(this);
    m_halfHourly = new HalfHourlyChartModel(this);
    m_instantTable = new FuelTableModel(QStringLiteral("Instant (current SP)"), QStringLiteral("MW"), true, this);
    m_dayTable = new FuelTableModel(QStringLiteral("Current Day to now"), QStringLiteral("GWh"), false, this);
    m_sevenDayChart = new DailyBarChartModel(1, generation::kDayLabelFmt, this);
    m_fourWeekChart = new DailyBarChartModel(7, generation::kDayLabelFmt, this);
    m_sevenDayTable = new FuelTableModel(QStringLiteral("7-Day Mix"), QStringLiteral("GWh"), false, this);
    m_fourWeekTable = new FuelTableModel(QStringLiteral("4-Week Mix"), QStringLiteral("GWh"), false, this);
    for (LoadStatus *status : {m_selectedDayStatus, m_statsStatus, m_multiDayStatus})
        connect(status, &LoadStatus::changed, this, &GenerationState::loadingChanged);

    m_selectedDate = clock::nowUtc().toUTC().addSecs(-generation::kDaySecs);
    loadSelectedDay();
    loadStats();
    loadMultiDay();
}

bool GenerationState::loading() const
{
    return m_selectedDayStatus->loading() || m_statsStatus->loading() || m_multiDayStatus->loading();
}

QString GenerationState::dateText() const
{
    return format::date(m_selectedDate, generation::kDisplayFmt);
}

QString GenerationState::selectedDayKey() const
{
    return format::date(m_selectedDate, generation::kApiFmt);
}

bool GenerationState::nextEnabled() const
{
    return !isToday(m_selectedDate);
}

QString GenerationState::pickerLastDate() const
{
    return format::settlementDate(clock::nowUtc());
}

bool GenerationState::isToday(const QDateTime &date)
{
    return date.date() == clock::nowLocal().date();
}

void GenerationState::setSimplify(bool simplify)
{
    if (simplify == m_simplify)
        return;
    m_simplify = simplify;
    Q_EMIT simplifyChanged();
    rebuild();
}

void GenerationState::previousDay()
{
    changeDate(-1);
}

void GenerationState::nextDay()
{
    if (nextEnabled())
        changeDate(1);
}

void GenerationState::changeDate(int days)
{
    // Calendar days, so that a day picked as local midnight moves by one date
    // also across a clock change (a fixed 24 hours would skip or repeat one).
    setSelectedDate(m_selectedDate.addDays(days));
}

void GenerationState::pickDate(const QDate &date)
{
    if (!date.isValid())
        return;
    setSelectedDate(QDateTime(date, QTime(0, 0), QTimeZone::systemTimeZone()));
}

void GenerationState::pickDate(const QString &date)
{
    pickDate(QDate::fromString(date, generation::kApiFmt));
}

void GenerationState::setSelectedDate(const QDateTime &date)
{
    const bool newDay = selectedDayKey() != format::date(date, generation::kApiFmt);
    m_selectedDate = date;
    if (newDay)
        m_halfHourly->resetZoom();
    Q_EMIT selectedDateChanged();
    loadSelectedDay();
}

void GenerationState::refresh()
{
    loadSelectedDay();
    loadStats();
    loadMultiDay();
}

void GenerationState::retrySelectedDay()
{
    loadSelectedDay();
}

void GenerationState::retryStats()
{
    loadStats();
}

void GenerationState::retryMultiDay()
{
    loadMultiDay();
}

void GenerationState::rebuild()
{
    rebuildSelectedDay();
    rebuildStats();
    rebuildMultiDay();
}

void GenerationState::rebuildSelectedDay()
{
    m_halfHourly->setRecords(m_selectedDay, m_simplify);
}

void GenerationState::rebuildStats()
{
    m_instantTable->setEntries(generation::instantEntries(m_fuelInst, m_simplify));
    m_dayTable->setEntries(generation::periodEntries(m_fuelHhToday, m_simplify));
}

void GenerationState::rebuildMultiDay()
{
    const QList<FuelHhRecord> last7 = generation::lastSevenDays(m_multiDay, clock::nowUtc());
    m_sevenDayChart->setRecords(last7, m_simplify);
    m_sevenDayTable->setEntries(generation::periodEntries(last7, m_simplify));
    m_fourWeekChart->setRecords(m_multiDay, m_simplify);
    m_fourWeekTable->setEntries(generation::periodEntries(m_multiDay, m_simplify));
}

QCoro::Task<> GenerationState::loadSelectedDay()
{
    return LoadStatus::run(
        m_selectedDayStatus, [service = m_service, day = m_selectedDate] { return service->getFuelHh(day); },
        [this](QList<FuelHhRecord> records) {
            m_selectedDay = std::move(records);
            rebuildSelectedDay();
            Q_EMIT selectedDayChanged();
        });
}

QCoro::Task<> GenerationState::loadStats()
{
    return LoadStatus::run(
        m_statsStatus, [service = m_service] { return fetchStats(service, clock::nowUtc().toUTC()); },
        [this](StatsData data) {
            m_fuelInst = std::move(data.fuelInst);
            m_fuelHhToday = std::move(data.fuelHhToday);
            rebuildStats();
        });
}

QCoro::Task<GenerationState::StatsData> GenerationState::fetchStats(std::shared_ptr<BmrsService> service,
                                                                    QDateTime now)
{
    FirstFailure failures;
    auto instTask = failures.capture(service->getFuelInst());
    auto hhTask = failures.capture(service->getFuelHh(now));
    std::optional<QList<FuelInstRecord>> inst = co_await instTask;
    std::optional<QList<FuelHhRecord>> hh = co_await hhTask;
    failures.rethrow();
    co_return StatsData{std::move(*inst), std::move(*hh)};
}

QCoro::Task<> GenerationState::loadMultiDay()
{
    return LoadStatus::run(
        m_multiDayStatus,
        [service = m_service] {
            const QDateTime now = clock::nowUtc().toUTC();
            return service->getFuelHhRange(now.addSecs(-generation::kFourWeekSecs), now);
        },
        [this](QList<FuelHhRecord> records) {
            m_multiDay = std::move(records);
            rebuildMultiDay();
        });
}

} // namespace wattmere
