#include "kestrane_state.h"

#include "screens/common/clock.h"
#include "screens/common/format.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"
#include "services/services.h"
#include "widgets/fuel_colour.h"

#include <QMap>
#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <exception>

namespace wattmere {

namespace kestrane {

namespace {

const QString kDash = QStringLiteral("—");

QDateTime utcMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

charts::LineSeries line(const QString &name, QRgb colour, qreal width, bool dashed)
{
    charts::LineSeries s;
    s.name = name;
    s.colour = QColor::fromRgba(colour);
    s.width = width;
    s.dashed = dashed;
    s.dashPattern = {6.0, 3.0};
    s.curved = false;
    return s;
}

QColor withAlpha(QRgb colour, int alpha)
{
    QColor c = QColor::fromRgba(colour);
    c.setAlpha(alpha);
    return c;
}

// A SIP series: its label, colour and the price it is drawn from.
struct SipLine
{
    const char *name;
    QRgb colour;
    bool dashed;
    std::optional<double> SipModelRecord::*price;
};

constexpr SipLine kSipLines[] = {
    {"Base", kAmber, true, &SipModelRecord::sipBase},
    {"Low", kBlue, true, &SipModelRecord::sipLow},
    {"High", kRed, true, &SipModelRecord::sipHigh},
    {"Actual", kGreen, false, &SipModelRecord::sipActual},
};

QColor sipLineColour(const QString &name, const QColor &fallback)
{
    for (const SipLine &l : kSipLines) {
        if (name == QLatin1String(l.name))
            return QColor::fromRgba(l.colour);
    }
    return fallback;
}

std::optional<double> mean(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

} // namespace

QString apiDate(const QDateTime &day)
{
    return format::date(day.toUTC(), QStringLiteral("dd-MMM-yyyy"));
}

QString displayDate(const QDateTime &day)
{
    return format::date(day.toUTC(), QStringLiteral("dd MMM yyyy"));
}

QString poundLabel(double y)
{
    return format::framed(u"£", format::fixedOf(format::Quantity::Price, y, 0));
}

QString poundValue(std::optional<double> value)
{
    return value ? format::framed(u"£", format::fixedOf(format::Quantity::Price, *value, 2)) : kDash;
}

QString poundPerMwh(std::optional<double> value)
{
    return value ? format::framed(u"£", format::fixedOf(format::Quantity::Price, *value, 2), u"/MWh") : kDash;
}

YRange priceRange(const QList<charts::LineSeries> &series, double topFactor, double emptyTop)
{
    bool any = false;
    double smallest = 0;
    double largest = 0;
    for (const charts::LineSeries &s : series) {
        for (const QPointF &p : s.points) {
            if (!std::isfinite(p.y()))
                continue;
            smallest = any ? std::min(smallest, p.y()) : p.y();
            largest = any ? std::max(largest, p.y()) : p.y();
            any = true;
        }
    }
    if (!any) {
        smallest = 0;
        largest = emptyTop;
    }
    const double low = smallest >= 0 ? 0.9 * smallest : 1.1 * smallest;
    const double high = largest >= 0 ? topFactor * largest : (2.0 - topFactor) * largest;
    return {std::floor(low), std::ceil(high)};
}

// --- SIP ------------------------------------------------------------------

SipContent sipContent(const QList<SipModelRecord> &rows, int currentSp)
{
    QList<SipModelRecord> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SipModelRecord &a, const SipModelRecord &b) {
        return a.settlementPeriod < b.settlementPeriod;
    });

    QList<charts::LineSeries> all;
    for (const SipLine &spec : kSipLines) {
        const bool actual = spec.price == &SipModelRecord::sipActual;
        charts::LineSeries s = line(QLatin1String(spec.name), spec.colour, actual ? 2.0 : 1.5, spec.dashed);
        if (actual)
            s.fillColour = withAlpha(spec.colour, 20);
        for (const SipModelRecord &row : sorted) {
            const std::optional<double> &price = row.*(spec.price);
            if (price)
                s.points.append(QPointF(double(row.settlementPeriod), *price));
        }
        all.append(s);
    }

    SipContent content;
    content.range = priceRange(all, 1.1, 200);
    for (const charts::LineSeries &s : all) {
        if (s.points.isEmpty())
            continue;
        content.series.append(s);
        content.legend.append({s.name, s.colour, s.dashed});
    }

    const charts::LineSeries &actual = all.last();
    std::optional<double> latestActual;
    if (!actual.points.isEmpty())
        latestActual = actual.points.last().y();

    std::optional<double> base;
    const auto current = std::find_if(sorted.cbegin(), sorted.cend(), [currentSp](const SipModelRecord &r) {
        return r.settlementPeriod == currentSp;
    });
    if (current != sorted.cend())
        base = current->sipBase;

    content.cards = {
        {QStringLiteral("Latest Actual SIP"), poundValue(latestActual), QStringLiteral("currency_pound"),
         QColor::fromRgba(kGreen)},
        {QStringLiteral("Base SIP (SP %1)").arg(currentSp), poundValue(base), QStringLiteral("show_chart"),
         QColor::fromRgba(kAmber)},
    };
    return content;
}

QString sipBottomLabel(double x)
{
    if (!std::isfinite(x))
        return {};
    return QStringLiteral("SP%1").arg(qint64(std::trunc(x)));
}

QList<charts::TooltipEntry> sipTooltip(const QList<charts::TouchedPoint> &touched)
{
    QList<charts::TooltipEntry> entries;
    for (const charts::TouchedPoint &p : touched) {
        entries.append({p.seriesName + QStringLiteral(": ")
                            + format::framed(u"£", format::fixedOf(format::Quantity::Price, p.y, 2), u"/MWh"),
                        sipLineColour(p.seriesName, p.colour)});
    }
    return entries;
}

// --- BSUoS ----------------------------------------------------------------

DayWindow bsuosWindow(const QDateTime &nowUtc, int weeks)
{
    const QDateTime today = utcMidnight(nowUtc.toUTC().date());
    return {today.addDays(-(7 * weeks - 1)), today};
}

QList<DailyPoint> dailyPoints(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip)
{
    QMap<QDate, QList<double>> tariffs;
    for (const BsuosRecord &r : bsuos) {
        if (r.tariff)
            tariffs[r.day.date()].append(*r.tariff);
    }
    QMap<QDate, QList<double>> actuals;
    for (const SipModelRecord &r : sip) {
        if (r.sipActual)
            actuals[r.settlementDate.date()].append(*r.sipActual);
    }

    QList<QDate> days = tariffs.keys() + actuals.keys();
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());

    QList<DailyPoint> points;
    points.reserve(days.size());
    for (const QDate &day : days)
        points.append({utcMidnight(day), mean(tariffs.value(day)), mean(actuals.value(day))});
    return points;
}

int bsuosLabelStep(qsizetype dayCount)
{
    if (dayCount <= 0)
        return 1;
    return int((dayCount + 4) / 5);
}

QStringList bsuosNotes(const BsuosGaps &gaps)
{
    QStringList notes;
    if (gaps.daysFailed > 0)
        notes.append(QStringLiteral("%1 of %2 days could not be loaded").arg(gaps.daysFailed).arg(gaps.daysRequested));
    if (gaps.sipFailed)
        notes.append(QStringLiteral("SIP actuals could not be loaded"));
    return notes;
}

BsuosContent bsuosContent(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip, const BsuosGaps &gaps)
{
    BsuosContent content;
    content.notes = bsuosNotes(gaps);
    content.days = dailyPoints(bsuos, sip);
    content.labelStep = bsuosLabelStep(content.days.size());

    charts::LineSeries tariffLine = line(QStringLiteral("BSUoS"), kAmber, 2.0, false);
    charts::LineSeries sipLine = line(QStringLiteral("SIP"), kGreen, 2.0, false);
    for (charts::LineSeries *s : {&tariffLine, &sipLine}) {
        s->curved = true;
        QColor fill = s->colour;
        fill.setAlpha(20);
        s->fillColour = fill;
    }
    std::optional<double> latestTariff;
    std::optional<double> latestSip;
    QList<double> tariffMeans;
    for (qsizetype i = 0; i < content.days.size(); ++i) {
        const DailyPoint &day = content.days.at(i);
        if (day.bsuos) {
            tariffLine.points.append(QPointF(double(i), *day.bsuos));
            tariffMeans.append(*day.bsuos);
            latestTariff = day.bsuos;
        }
        if (day.sip) {
            sipLine.points.append(QPointF(double(i), *day.sip));
            latestSip = day.sip;
        }
    }
    content.range = priceRange({tariffLine, sipLine}, 1.15, 100);
    for (const charts::LineSeries &s : {tariffLine, sipLine}) {
        if (!s.points.isEmpty())
            content.series.append(s);
    }
    content.legend = {
        {QStringLiteral("BSUoS (daily avg)"), QColor::fromRgba(kAmber), false},
        {QStringLiteral("SIP Actual (daily avg)"), QColor::fromRgba(kGreen), false},
    };
    content.cards = {
        {QStringLiteral("Latest BSUoS"), poundPerMwh(latestTariff), QStringLiteral("currency_pound"),
         QColor::fromRgba(kAmber)},
        {QStringLiteral("Avg BSUoS"), poundPerMwh(mean(tariffMeans)), QStringLiteral("bar_chart"),
         QColor::fromRgba(kAmber)},
        {QStringLiteral("Latest Avg SIP"), poundPerMwh(latestSip), QStringLiteral("show_chart"),
         QColor::fromRgba(kGreen)},
    };
    return content;
}

QString bsuosBottomLabel(const QList<DailyPoint> &days, double x)
{
    if (!std::isfinite(x) || x < 0 || x >= double(days.size()))
        return {};
    const double index = std::round(x);
    if (std::abs(x - index) > 1e-6)
        return {};
    return format::date(days.at(qsizetype(index)).day, QStringLiteral("dd MMM"));
}

QString bsuosRangeText(const QList<DailyPoint> &days)
{
    if (days.isEmpty())
        return {};
    const QString pattern = QStringLiteral("dd MMM yyyy");
    return format::date(days.first().day, pattern) + QStringLiteral(" to ") + format::date(days.last().day, pattern);
}

QList<charts::TooltipEntry> bsuosTooltip(const QList<charts::TouchedPoint> &touched, const QList<DailyPoint> &days)
{
    QList<charts::TooltipEntry> entries;
    for (const charts::TouchedPoint &p : touched) {
        QString date;
        if (std::isfinite(p.x) && p.x >= 0 && p.x < double(days.size()))
            date = format::date(days.at(qsizetype(p.x)).day, QStringLiteral("dd MMM"));
        const bool tariff = p.seriesName == QLatin1String("BSUoS");
        entries.append({QStringLiteral("%1\n%2: %3")
                            .arg(date, tariff ? QStringLiteral("BSUoS") : QStringLiteral("Avg SIP"),
                                 format::framed(u"£", format::fixedOf(format::Quantity::Price, p.y, 2), u"/MWh")),
                        QColor::fromRgba(tariff ? kAmber : kGreen)});
    }
    return entries;
}

// --- Fleet ----------------------------------------------------------------

QRgb statusColour(const QString &status)
{
    if (status == QLatin1String("Generating"))
        return kGreen;
    if (status == QLatin1String("Margin"))
        return kAmber;
    if (status == QLatin1String("Demand"))
        return kBlue;
    return kRed;
}

QString badgeText(const QString &status)
{
    QString text = status;
    text.remove(QStringLiteral(" Expected"));
    return text;
}

QRgb dotColour(const QString &fuelType)
{
    if (fuelType == QLatin1String("-"))
        return kGrey;
    return FuelColour::forTypeRgb(fuelType);
}

bool shownUnder(const QString &filter, const QString &status)
{
    if (filter == QLatin1String("All"))
        return true;
    if (filter == QLatin1String("Offline"))
        return status.startsWith(QLatin1String("Offline"));
    return status == filter;
}

QString fpnText(double fpn)
{
    return QStringLiteral("FPN: ") + format::fixedOf(format::Quantity::Power, fpn, 0);
}

FleetContent fleetContent(const QList<BmuStatusRecord> &rows, const QString &filter)
{
    FleetContent content;
    if (!rows.isEmpty())
        content.period = rows.first().settlementPeriod;
    for (const BmuStatusRecord &row : rows) {
        if (row.isAggregate())
            continue;
        if (row.status == QLatin1String("Generating"))
            content.generatingFpn += row.fpn;
        content.available += row.mel;
        content.forecast += row.forecastOutput;
        if (shownUnder(filter, row.status))
            content.shown.append(row);
    }
    content.heading = QStringLiteral("Settlement Period %1  \u2022  %2 units").arg(content.period).arg(content.shown.size());
    const auto gw = [](double mw) {
        return format::framed(u"", format::fixedOf(format::Quantity::Power, mw, 1, 1000.0), u" GW");
    };
    content.cards = {
        {QStringLiteral("Generating FPN"), gw(content.generatingFpn), QStringLiteral("bolt"), QColor::fromRgba(kGreen)},
        {QStringLiteral("Available (MEL)"), gw(content.available), QStringLiteral("battery_full"),
         QColor::fromRgba(kBlue)},
        {QStringLiteral("Forecast"), gw(content.forecast), QStringLiteral("bar_chart"), QColor::fromRgba(kAmber)},
    };
    return content;
}

} // namespace kestrane

namespace {

QVariantList cardList(const QList<kestrane::ValueCard> &cards)
{
    QVariantList out;
    for (const kestrane::ValueCard &card : cards) {
        out.append(QVariantMap{{QStringLiteral("label"), card.label},
                               {QStringLiteral("value"), card.value},
                               {QStringLiteral("icon"), card.icon},
                               {QStringLiteral("colour"), card.colour}});
    }
    return out;
}

QVariantList legendList(const QList<kestrane::LegendEntry> &legend)
{
    QVariantList out;
    for (const kestrane::LegendEntry &entry : legend) {
        out.append(QVariantMap{{QStringLiteral("label"), entry.label},
                               {QStringLiteral("colour"), entry.colour},
                               {QStringLiteral("dashed"), entry.dashed}});
    }
    return out;
}

} // namespace

// --- KestraneSipChart ---------------------------------------------------------

KestraneSipChart::KestraneSipChart(QObject *parent)
    : QObject(parent)
    , m_leftLabeler(&kestrane::poundLabel)
    , m_bottomLabeler(&kestrane::sipBottomLabel)
{
    m_tooltips.setLineFunction(&kestrane::sipTooltip);
    m_content.range = kestrane::priceRange({}, 1.1, 200);
}

void KestraneSipChart::setRows(QList<SipModelRecord> rows, int currentSp)
{
    m_rows = std::move(rows);
    m_content = kestrane::sipContent(m_rows, currentSp);
    Q_EMIT changed();
}

QVariantList KestraneSipChart::legend() const
{
    return legendList(m_content.legend);
}

QVariantList KestraneSipChart::cards() const
{
    return cardList(m_content.cards);
}

// --- KestraneBsuosChart -------------------------------------------------------

KestraneBsuosChart::KestraneBsuosChart(QObject *parent)
    : QObject(parent)
    , m_leftLabeler(&kestrane::poundLabel)
{
    m_content = kestrane::bsuosContent({}, {});
    m_bottomLabeler.setFunction([this](double x) { return kestrane::bsuosBottomLabel(m_content.days, x); });
    m_tooltips.setLineFunction([this](const QList<charts::TouchedPoint> &touched) {
        return kestrane::bsuosTooltip(touched, m_content.days);
    });
}

void KestraneBsuosChart::setData(const QList<BsuosRecord> &bsuos, const QList<SipModelRecord> &sip,
                                 const kestrane::BsuosGaps &gaps)
{
    m_content = kestrane::bsuosContent(bsuos, sip, gaps);
    Q_EMIT changed();
    // The bottom labels read the new days.
    Q_EMIT m_bottomLabeler.changed();
    Q_EMIT m_tooltips.changed();
}

QVariantList KestraneBsuosChart::legend() const
{
    return legendList(m_content.legend);
}

QVariantList KestraneBsuosChart::cards() const
{
    return cardList(m_content.cards);
}

// --- KestraneBmuRows ----------------------------------------------------------

KestraneBmuRows::KestraneBmuRows(QObject *parent)
    : QAbstractListModel(parent)
{
}

void KestraneBmuRows::setRows(QList<BmuStatusRecord> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int KestraneBmuRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KestraneBmuRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const BmuStatusRecord &row = m_rows.at(index.row());
    const QRgb status = kestrane::statusColour(row.status);
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return row.bmuName;
    case DotColourRole:
        return QColor::fromRgba(kestrane::dotColour(row.fuelType));
    case BadgeTextRole:
        return kestrane::badgeText(row.status);
    case StatusColourRole:
        return QColor::fromRgba(status);
    case BadgeFillRole:
        return QColor::fromRgba(qRgba(qRed(status), qGreen(status), qBlue(status), 0x28));
    case BadgeBorderRole:
        return QColor::fromRgba(qRgba(qRed(status), qGreen(status), qBlue(status), 0x64));
    case FpnTextRole:
        return kestrane::fpnText(row.fpn);
    default:
        return {};
    }
}

QHash<int, QByteArray> KestraneBmuRows::roleNames() const
{
    return {{NameRole, "bmuName"},           {DotColourRole, "dotColour"},
            {BadgeTextRole, "badgeText"},     {StatusColourRole, "statusColour"},
            {BadgeFillRole, "badgeFill"},     {BadgeBorderRole, "badgeBorder"},
            {FpnTextRole, "fpnText"}};
}

// --- KestraneFleet ------------------------------------------------------------

KestraneFleet::KestraneFleet(QObject *parent)
    : QObject(parent)
    , m_rows(new KestraneBmuRows(this))
{
}

void KestraneFleet::setRecords(QList<BmuStatusRecord> records)
{
    m_records = std::move(records);
    rebuild();
}

void KestraneFleet::setFilter(const QString &filter)
{
    if (!kestrane::kFleetFilters.contains(filter) || filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

QVariantList KestraneFleet::cards() const
{
    return cardList(m_content.cards);
}

void KestraneFleet::rebuild()
{
    m_content = m_records.isEmpty() ? kestrane::FleetContent{} : kestrane::fleetContent(m_records, m_filter);
    m_rows->setRows(m_content.shown);
    Q_EMIT changed();
}

// --- KestraneState ------------------------------------------------------------

KestraneState::KestraneState(const Services &services, QObject *parent)
    : QObject(parent)
    , m_kestraneService(services.kestrane())
    , m_nesoService(services.neso())
    , m_sipStatus(new LoadStatus(this))
    , m_bmuStatus(new LoadStatus(this))
    , m_bsuosStatus(new LoadStatus(this))
    , m_sip(new KestraneSipChart(this))
    , m_fleet(new KestraneFleet(this))
    , m_bsuos(new KestraneBsuosChart(this))
    , m_sipDate(clock::nowUtc())
{
    connectStatus(m_sipStatus);
    connectStatus(m_bmuStatus);
    connectStatus(m_bsuosStatus);
    refresh();
}

KestraneState::~KestraneState() = default;

void KestraneState::connectStatus(LoadStatus *status)
{
    connect(status, &LoadStatus::changed, this, [this] {
        const bool now = loading();
        if (now != m_loading) {
            m_loading = now;
            Q_EMIT loadingChanged();
        }
    });
}

bool KestraneState::loading() const
{
    return m_sipStatus->loading() || m_bmuStatus->loading() || m_bsuosStatus->loading();
}

QVariantList KestraneState::segmentOptions() const
{
    const auto option = [](const char *label, const char *icon) {
        return QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)}};
    };
    return {option("SIP", "show_chart"), option("Fleet", "factory"), option("BSUoS", "currency_pound")};
}

QVariantList KestraneState::weekOptions() const
{
    const auto option = [](int weeks, const char *label) {
        return QVariantMap{{QStringLiteral("weeks"), weeks}, {QStringLiteral("label"), QString::fromLatin1(label)}};
    };
    return {option(1, "1 Week"), option(2, "2 Weeks"), option(4, "4 Weeks")};
}

void KestraneState::selectSegment(int segment)
{
    if (segment < SipForecast || segment > BsuosSip || segment == m_segment)
        return;
    m_segment = segment;
    Q_EMIT segmentChanged();
}

void KestraneState::refresh()
{
    loadSip();
    loadBmu();
    loadBsuosSip();
}

void KestraneState::previousDay()
{
    m_sipDate = m_sipDate.addSecs(-86400);
    Q_EMIT sipDateChanged();
    loadSip();
}

void KestraneState::nextDay()
{
    m_sipDate = m_sipDate.addSecs(86400);
    Q_EMIT sipDateChanged();
    loadSip();
}

void KestraneState::retrySip()
{
    loadSip();
}

void KestraneState::retryBmu()
{
    loadBmu();
}

void KestraneState::retryBsuos()
{
    loadBsuosSip();
}

void KestraneState::selectWeeks(int weeks)
{
    // The window already shown is not asked for again (a retry or the
    // refresh button reloads it).
    if ((weeks != 1 && weeks != 2 && weeks != 4) || weeks == m_weeks)
        return;
    m_weeks = weeks;
    Q_EMIT weeksChanged();
    loadBsuosSip();
}

void KestraneState::selectFilter(const QString &filter)
{
    m_fleet->setFilter(filter);
}

QCoro::Task<> KestraneState::loadSip()
{
    return LoadStatus::run(
        m_sipStatus,
        [service = m_kestraneService, day = m_sipDate] { return service->getSipModel(kestrane::apiDate(day)); },
        [this](QList<SipModelRecord> rows) {
            m_sip->setRows(std::move(rows), clock::settlementPeriod(clock::nowUtc()));
        });
}

QCoro::Task<> KestraneState::loadBmu()
{
    return LoadStatus::run(
        m_bmuStatus, [service = m_kestraneService] { return service->getBmuStatus(); },
        [this](QList<BmuStatusRecord> rows) { m_fleet->setRecords(std::move(rows)); });
}

QCoro::Task<> KestraneState::loadBsuosSip()
{
    return LoadStatus::run(
        m_bsuosStatus,
        [neso = m_nesoService, proxy = m_kestraneService, window = kestrane::bsuosWindow(clock::nowUtc(), m_weeks)] {
            return fetchBsuosSip(neso.get(), proxy.get(), window);
        },
        [this](const BsuosSipData &data) { m_bsuos->setData(data.bsuos, data.sip, data.gaps); });
}

QCoro::Task<KestraneState::BsuosSipData> KestraneState::fetchBsuosSip(NesoService *neso, KestraneService *proxy,
                                                                      kestrane::DayWindow window)
{
    // Both requests run at once. The tariff run never fails; a failed SIP call
    // leaves the tariffs to be shown alone, with a note.
    auto bsuosTask = neso->getBsuos(window.start, window.today);
    auto sipTask = proxy->getSipModel(kestrane::apiDate(window.start), kestrane::apiDate(window.today));
    BsuosSipData data;
    try {
        data.sip = co_await sipTask;
    } catch (...) {
        data.gaps.sipFailed = true;
    }
    BsuosResult tariffs = co_await bsuosTask;
    data.bsuos = std::move(tariffs.records);
    data.gaps.daysRequested = tariffs.daysRequested;
    data.gaps.daysFailed = tariffs.daysFailed;
    co_return data;
}

} // namespace wattmere
