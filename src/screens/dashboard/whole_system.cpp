// The Dashboard's solar, whole-system and system warning figures (see
// whole_system.h).
#include "whole_system.h"

#include "dashboard_state.h"
#include "screens/common/carbon_intensity.h"
#include "screens/common/format.h"
#include "widgets/palette.h"

#include <QRegularExpression>

#include <algorithm>

namespace wattmere::dashboard {

namespace {

// Shared by percent, the solar card and the warning strip's failure title, so a missing figure
// looks the same in each of them.
const QString kNoValue = QString::fromUtf16(format::kNoValue);

QString gigawatts(double megawatts)
{
    return format::framed(u"", format::fixedOf(format::Quantity::Power, megawatts, 1, 1000.0), u" GW");
}

// An empty optional gives the dash without a percent sign, while a real share of 0 still reads
// "0%".
QString percent(std::optional<double> share)
{
    return share ? format::fixed(*share, 0) + QLatin1Char('%') : kNoValue;
}

QString utcTime(const QDateTime &at, const QString &pattern)
{
    return format::date(at.toUTC(), pattern) + QStringLiteral(" UTC");
}

// "SP 26 (12:30 UTC)" of a period.
QString periodName(const WindSolarPeriod &period)
{
    return QStringLiteral("SP %1 (%2)")
        .arg(period.settlementPeriod)
        .arg(utcTime(period.startTime, QStringLiteral("HH:mm")));
}

// The solar MW the whole-system figures add; none when there is no estimate.
std::optional<double> solarMegawatts(const Optional<std::optional<WindSolarPeriod>> &solar)
{
    // Covers three cases: the request failed, no period was found, or the period found has no
    // solar value. The order matters, because value may be dereferenced only once it is known to
    // be set.
    if (solar.failed() || !solar.value || !solar.value->solar)
        return std::nullopt;
    return *solar.value->solar;
}

// Why a whole-system figure is missing.
QString solarMissing(const Optional<std::optional<WindSolarPeriod>> &solar)
{
    // Only a failed request is told apart here. The text is a clause without a full stop, since
    // the callers put it after their own opening words and close the sentence themselves.
    return solar.failed() ? QStringLiteral("the solar estimate is unavailable (") + solar.error + QLatin1Char(')')
                          : QStringLiteral("no solar estimate was published in the last 24 hours");
}

} // namespace

bool isRenewable(const QString &fuelType)
{
    // The whole name has to match, in either case: "wind" counts, a longer name that merely
    // contains it does not. The list is built once, on the first call.
    static const QStringList kRenewable{QStringLiteral("WIND"), QStringLiteral("NPSHYD"), QStringLiteral("BIOMASS")};
    return kRenewable.contains(fuelType, Qt::CaseInsensitive);
}

std::optional<double> renewableShare(const QList<FuelTotal> &totals, double solarMegawatts)
{
    // Solar starts off both sums, so it raises the share and the base together. With 6000 MW of
    // wind in a mix of 20000 MW, 4000 MW of solar gives 10000 / 24000, about 41.7%, against 30%
    // without it.
    double renewable = solarMegawatts;
    double total = solarMegawatts;
    for (const FuelTotal &t : totals) {
        // A negative generation lowers the total as well, so in a mix that has one the share can
        // pass 100.
        total += t.generation;
        if (isRenewable(t.fuelType))
            renewable += t.generation;
    }
    // The negated comparison also rejects a NaN total, which a plain "total <= 0.0" would let
    // through to the division.
    if (!(total > 0.0) || !format::isPhysical(total, format::Quantity::Power))
        return std::nullopt;
    return renewable / total * 100.0;
}

std::optional<double> wholeSystemIntensity(const QList<FuelInstRecord> &fuel, double solarMegawatts)
{
    // Solar goes in by its own call rather than as a fuel row, because the fuel list has no row
    // for it. The sum decides whether there is a value at all.
    carbon::IntensitySum sum;
    for (const FuelInstRecord &r : fuel)
        sum.add(r.fuelType, r.generation);
    sum.addSolar(solarMegawatts);
    return sum.value();
}

std::optional<WindSolarPeriod> latestSolar(const QList<WindSolarOutturnRecord> &rows)
{
    // The rows are first reduced to one entry per period, and only then is the newest period with
    // solar picked, so a superseded revision cannot supply the figure.
    return latestWithSolar(outturnByPeriod(rows));
}

EstimateCard solarCard(const Optional<std::optional<WindSolarPeriod>> &solar)
{
    // The card starts in its "no estimate" state: dash, grey, not available. The two early returns
    // below therefore only have to add the reason.
    EstimateCard card{
        QStringLiteral("Solar (est.)"), kNoValue, QStringLiteral("wb_sunny"), palette::kCoolGrey, {}, false};
    if (solar.failed()) {
        card.detail = QStringLiteral("Solar estimate unavailable: ") + solar.error;
        return card;
    }
    if (!solar.value || !solar.value->solar) {
        card.detail = QStringLiteral("No solar estimate was published in the last 24 hours.");
        return card;
    }
    // Both optionals were checked above, so this dereference and the one for the value hold.
    const WindSolarPeriod &period = *solar.value;
    card.label += QStringLiteral(" · ") + utcTime(period.startTime, QStringLiteral("HH:mm"));
    card.value = gigawatts(*period.solar);
    card.colour = palette::kSolar;
    card.available = true;
    // The last two texts go into a single arg call, which fills %2 and %3 in one pass, so a
    // percent sequence inside one of them is not taken for a placeholder.
    card.detail = QStringLiteral("Estimated solar outturn, not metered (AGWS): settlement period %1 of %2, from %3.")
                      .arg(period.settlementPeriod)
                      .arg(period.settlementDate, utcTime(period.startTime, QStringLiteral("HH:mm")));
    return card;
}

FigurePair renewablesPair(const QList<FuelTotal> &totals, const Optional<std::optional<WindSolarPeriod>> &solar)
{
    // Without the second argument solar counts as 0 MW, which makes this the plain transmission
    // share.
    const std::optional<double> transmission = renewableShare(totals);
    const std::optional<double> solarMw = solarMegawatts(solar);
    // The two shares can be missing independently. An empty mix has no transmission share, yet 500
    // MW of solar beside it still makes a whole-system share of 100%.
    const std::optional<double> whole = solarMw ? renewableShare(totals, *solarMw) : std::nullopt;
    FigurePair pair{QStringLiteral("Renewables"),
                    QStringLiteral("energy_savings_leaf"),
                    percent(transmission),
                    QString::fromUtf16(kTransmissionCaption),
                    transmission ? palette::kGreen : palette::kCoolGrey,
                    percent(whole),
                    QString::fromUtf16(kWholeSystemCaption),
                    whole ? palette::kSolar : palette::kCoolGrey,
                    {}};
    pair.detail =
        QStringLiteral("Wind, hydro and biomass: %1 of transmission-metered generation. ").arg(percent(transmission));
    // A whole-system share exists only when solarMw does, and that in turn requires solar.value,
    // so both may be dereferenced in this branch.
    if (whole) {
        pair.detail += QStringLiteral("With the estimated solar outturn of %1 (%2, not metered): %3 of "
                                      "transmission generation plus solar.")
                           .arg(periodName(*solar.value), gigawatts(*solarMw), percent(whole));
    } else {
        pair.detail += QStringLiteral("No whole-system share: ") + solarMissing(solar) + QLatin1Char('.');
    }
    return pair;
}

FigurePair carbonPair(const QList<FuelInstRecord> &fuel, const Optional<std::optional<WindSolarPeriod>> &solar,
                      int year)
{
    // Both figures pass through the same function with the same year, so their texts and colours
    // follow one set of bands and can be compared side by side.
    const carbon::Shown transmission = carbon::shown(carbon::intensity(fuel), year);
    const std::optional<double> solarMw = solarMegawatts(solar);
    const carbon::Shown whole = carbon::shown(solarMw ? wholeSystemIntensity(fuel, *solarMw) : std::nullopt, year);
    FigurePair pair{QStringLiteral("Carbon Intensity"),       QStringLiteral("eco"), transmission.text,
                    QString::fromUtf16(kTransmissionCaption), transmission.colour,   whole.text,
                    QString::fromUtf16(kWholeSystemCaption),  whole.colour,          {}};
    // Adds the band's name in brackets, or leaves the brackets out when the figure has no band.
    const auto banded = [](const carbon::Shown &shown) {
        return shown.bandText.isEmpty() ? shown.text : shown.text + QStringLiteral(" (") + shown.bandText + u')';
    };
    pair.detail = QStringLiteral("Transmission-metered generation: %1. ").arg(banded(transmission));
    // There are three outcomes: a figure, an estimate with no counted generation beside it, and no
    // estimate. The middle one needs its own text, because solarMissing would blame the solar
    // data.
    if (whole.grams) {
        pair.detail += QStringLiteral("Whole system, with the estimated solar outturn of %1 (%2, not metered) "
                                      "counted at 0 gCO₂/kWh: %3.")
                           .arg(periodName(*solar.value), gigawatts(*solarMw), banded(whole));
    } else if (solarMw) {
        pair.detail += QStringLiteral("No whole-system figure without counted generation.");
    } else {
        pair.detail += QStringLiteral("No whole-system figure: ") + solarMissing(solar) + QLatin1Char('.');
    }
    return pair;
}

QString warningSummary(const QString &text, int maxChars)
{
    // "\r\n" stands first among the alternatives so that the pair is matched as one break, not as
    // two with an empty line between them.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n|\u2028|\u2029"));
    const QStringList lines = text.split(kLineBreak);
    const auto notBlank = [](const QString &line) { return !line.trimmed().isEmpty(); };
    const auto first = std::find_if(lines.cbegin(), lines.cend(), notBlank);
    if (first == lines.cend())
        return {};
    QString line = first->trimmed();
    // Blank lines after the first text do not count as more, so a trailing line break alone brings
    // no ellipsis.
    const bool moreLines = std::any_of(first + 1, lines.cend(), notBlank);
    if (line.size() <= maxChars && !moreLines)
        return line;
    // Room for the ellipsis.
    const qsizetype limit = std::max(0, maxChars - 1);
    // With 140 allowed, a line of 150 is cut to 139 and the ellipsis makes 140. A short line
    // followed by further text skips the cut and only gains the ellipsis.
    if (line.size() > limit) {
        qsizetype cut = limit;
        // If the last unit kept is the first half of a surrogate pair, its second half would be
        // cut off, so the cut moves back by one.
        if (cut > 0 && line.at(cut - 1).isHighSurrogate())
            --cut;
        line.truncate(cut);
        // Spaces left at the cut are dropped so that the ellipsis follows the last word directly.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return line + QChar(0x2026);
}

WarningRow warningRow(const SystemWarningRecord &warning)
{
    WarningRow row;
    row.warningType = warning.warningType.trimmed().isEmpty() ? QStringLiteral("Warning")
                                                              : warning.warningType.trimmed();
    row.timeText = warning.publishTime.isValid() ? utcTime(warning.publishTime, QStringLiteral("d MMM HH:mm"))
                                                 : QString();
    row.summary = warningSummary(warning.warningText);
    row.fullText = warning.warningText;
    // The comparison is with the untrimmed text, so surrounding spaces or blank lines are enough
    // to set it, even when the summary has no ellipsis.
    row.shortened = row.summary != warning.warningText;
    // The comma belongs to the time and goes with it when there is none: "Warning: text".
    row.accessibleName = row.warningType + (row.timeText.isEmpty() ? QString() : QStringLiteral(", ") + row.timeText)
        + QStringLiteral(": ") + row.summary;
    return row;
}

WarningStrip warningStrip(const Optional<QList<SystemWarningRecord>> &warnings)
{
    WarningStrip strip;
    // A failed request must be visible, whereas a successful one without warnings leaves the strip
    // in its default hidden state.
    if (warnings.failed()) {
        strip.shown = true;
        strip.unavailable = true;
        strip.title = QStringLiteral("System warnings: ") + kNoValue;
        strip.detail = QStringLiteral("System warnings unavailable: ") + warnings.error;
        return strip;
    }
    const QList<SystemWarningRecord> newest = newestWarningsFirst(warnings.value);
    if (newest.isEmpty())
        return strip;
    strip.shown = true;
    strip.title = QStringLiteral("System warnings (last 24 h)");
    // Sorting came first, so the rows that fit are the newest. The explicit type of min is needed
    // because the list's size and the constant have different integer types.
    for (qsizetype i = 0; i < std::min<qsizetype>(newest.size(), kShownWarnings); ++i)
        strip.rows.append(warningRow(newest.at(i)));
    // With 8 warnings the strip lists 5 and this reads "+3 more".
    if (newest.size() > kShownWarnings)
        strip.moreText = QStringLiteral("+%1 more").arg(newest.size() - kShownWarnings);
    return strip;
}

} // namespace wattmere::dashboard
