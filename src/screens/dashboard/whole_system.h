#pragma once

// What the Dashboard shows beside the transmission-metered figures: the
// estimated solar outturn (AGWS), the renewable share and the carbon intensity
// of the whole system (transmission generation plus that solar), and the
// strip of system warnings (SYSWARN) of the last 24 hours.
//
// FUELINST and FUELHH carry no solar: the solar panels of Great Britain feed
// the distribution networks, and their output is only estimated. The
// whole-system figures add the latest solar estimate to the transmission mix
// the Dashboard shows (the estimate is published some hours after its period,
// so it is the latest period that has one, named with its time):
//
//   renewable share  = (wind + hydro + biomass + solar) / (total + solar)
//   carbon intensity = Σ (MW × factor) / (Σ counted MW + solar)
//
// with `total` the Total Generation card's (the sum of every fuel type, as
// the fuel list's shares are taken), and solar counted at 0 gCO2/kWh with the
// same published factors as the transmission figure (carbon_intensity.h).
//
// Both requests are optional parts of a load: a failure leaves its figure
// "—" with the reason in its detail text, never the rest of the screen.

#include "models/fuel_inst_record.h"
#include "models/system_warning_record.h"
#include "models/wind_solar_outturn_record.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wattmere::dashboard {

struct FuelTotal;

// One optional part of a load: the value, or why it is missing (the error
// view's text of the failure; "" when the request succeeded).
template<typename T>
struct Optional
{
    T value{};
    QString error;

    bool failed() const { return !error.isEmpty(); }
    friend bool operator==(const Optional &, const Optional &) = default;
};

// The fuel types counted as renewable generation in the transmission mix.
bool isRenewable(const QString &fuelType);

// Renewable generation as a percentage of the total (0–100 for a mix of
// generation alone), with `solarMegawatts` added to both; none when the total
// is not above 0 or is not physical.
std::optional<double> renewableShare(const QList<FuelTotal> &totals, double solarMegawatts = 0.0);

// The carbon intensity of the transmission mix with `solarMegawatts` of
// solar beside it at 0 gCO2/kWh; none without counted generation.
std::optional<double> wholeSystemIntensity(const QList<FuelInstRecord> &fuel, double solarMegawatts);

// The latest solar estimate of AGWS rows: the newest period that has a solar
// value (the highest revision of each period counts).
std::optional<WindSolarPeriod> latestSolar(const QList<WindSolarOutturnRecord> &rows);

// The solar card: "Solar (est.) · HH:mm UTC" (the period's start) over
// "{GW with 1 decimal} GW"; "—" without an estimate or when the request
// failed. `detail` is its tooltip and accessible description: that the value
// is an estimate, not metered, and of which period, or why there is none.
struct EstimateCard
{
    Q_GADGET
    QML_VALUE_TYPE(estimateCard)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor colour READ shownColour)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool available MEMBER available)

public:
    QString label;
    QString value;
    QString icon;
    QRgb colour = 0;
    QString detail;
    bool available = false;

    QColor shownColour() const { return QColor::fromRgba(colour); }
    friend bool operator==(const EstimateCard &, const EstimateCard &) = default;
};
EstimateCard solarCard(const Optional<std::optional<WindSolarPeriod>> &solar);

// A card of two figures side by side: the transmission-metered one and the
// whole-system one, each with its caption, under one title.
struct FigurePair
{
    Q_GADGET
    QML_VALUE_TYPE(figurePair)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString firstValue MEMBER firstValue)
    Q_PROPERTY(QString firstCaption MEMBER firstCaption)
    Q_PROPERTY(QColor firstColour READ firstShownColour)
    Q_PROPERTY(QString secondValue MEMBER secondValue)
    Q_PROPERTY(QString secondCaption MEMBER secondCaption)
    Q_PROPERTY(QColor secondColour READ secondShownColour)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    QString title;
    QString icon;
    QString firstValue;
    QString firstCaption;
    QRgb firstColour = 0;
    QString secondValue;
    QString secondCaption;
    QRgb secondColour = 0;
    QString detail;

    QColor firstShownColour() const { return QColor::fromRgba(firstColour); }
    QColor secondShownColour() const { return QColor::fromRgba(secondColour); }
    friend bool operator==(const FigurePair &, const FigurePair &) = default;
};

// The captions of the two figures.
inline constexpr char16_t kTransmissionCaption[] = u"Transmission";
inline constexpr char16_t kWholeSystemCaption[] = u"Incl. solar (est.)";

// "Renewables": the transmission share and the share with solar, "{n}%" each
// (0 decimals), "—" where there is none (the second also when the solar
// request failed or found no estimate).
FigurePair renewablesPair(const QList<FuelTotal> &totals, const Optional<std::optional<WindSolarPeriod>> &solar);
// "Carbon Intensity": the transmission figure (as carbonIntensityCard shows
// it) and the whole-system one, each in its band's colour of `year`.
FigurePair carbonPair(const QList<FuelInstRecord> &fuel, const Optional<std::optional<WindSolarPeriod>> &solar,
                      int year);

// ---- system warnings --------------------------------------------------------

// How much of a warning the strip shows before it is opened.
inline constexpr int kWarningSummaryChars = 140;
// How many warnings the strip lists; the rest are counted ("+N more").
inline constexpr int kShownWarnings = 5;

// The first line of `text` that is not blank, trimmed, cut to at most
// `maxChars` characters (never inside a surrogate pair) with "…" when
// anything of the text is left out (a longer line or further lines).
QString warningSummary(const QString &text, int maxChars = kWarningSummaryChars);

// One warning of the strip; its properties are the roles of
// DashboardState::warnings. The texts are plain text, shown as such.
struct WarningRow
{
    Q_GADGET
    Q_PROPERTY(QString warningType MEMBER warningType)
    Q_PROPERTY(QString timeText MEMBER timeText)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString fullText MEMBER fullText)
    Q_PROPERTY(bool shortened MEMBER shortened)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    QString warningType;    // as published, "Warning" without one
    QString timeText;       // "3 Jul 14:05 UTC", "" without a publish time
    QString summary;        // warningSummary of the text
    QString fullText;       // the text as published
    bool shortened = false; // the summary leaves something out
    QString accessibleName; // "{type}, {time}: {summary}"

    friend bool operator==(const WarningRow &, const WarningRow &) = default;
};
WarningRow warningRow(const SystemWarningRecord &warning);

// The strip as a whole: the rows of the newest `kShownWarnings` warnings
// (newest first), "+N more" for the rest, and whether it shows at all:
// nothing without a warning; "System warnings: —" with the reason as its
// detail when the request failed.
struct WarningStrip
{
    Q_GADGET
    QML_VALUE_TYPE(warningStrip)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(bool unavailable MEMBER unavailable)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString moreText MEMBER moreText)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    bool shown = false;
    bool unavailable = false;
    QString title;    // "System warnings (last 24 h)" / "System warnings: —"
    QString moreText; // "+3 more", "" when every warning is listed
    QString detail;   // the failure's reason; "" otherwise
    QList<WarningRow> rows;

    friend bool operator==(const WarningStrip &, const WarningStrip &) = default;
};
// `warnings` in any order; shown newest first.
WarningStrip warningStrip(const Optional<QList<SystemWarningRecord>> &warnings);

} // namespace wattmere::dashboard
