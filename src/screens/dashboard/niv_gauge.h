#pragma once

// The system status card's pieces: the trend over the last four periods, and the horizontal NIV
// gauge (a painted item whose geometry and labels are pure functions below).

#include "models/system_prices_record.h"
#include "screens/common/niv_bands.h"

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QNativeGestureEvent;

namespace wattmere::dashboard {

// The records that have a NIV (a null NIV is no reading) sorted by settlement
// period, at most the last (highest) six.
QList<SystemPricesRecord> recentHistory(QList<SystemPricesRecord> records);
// "Tightening" when the four highest periods with a NIV are all on the short
// side (below -200 MWh), "Easing" when all are on the long side (above +200),
// otherwise none (also with < 4 such records).
std::optional<QString> buildTrend(QList<SystemPricesRecord> records);

// "NIV: +12 MWh  •  SP 20" (no decimals; "+" when not negative; "—" without one).
QString nivLine(const SystemPricesRecord &latest);

struct TrendBadgeStyle
{
    QString text; // "↗ Tightening" / "↘ Easing"
    QColor textColour;
    QColor background; // alpha 30
    QColor border;     // alpha 80
};
TrendBadgeStyle trendBadgeStyle(const QString &trend);

// One period marked on the gauge.
struct NivMark
{
    Q_GADGET
    QML_VALUE_TYPE(nivMark)
    Q_PROPERTY(qint64 settlementPeriod MEMBER settlementPeriod)
    Q_PROPERTY(double netImbalanceVolume MEMBER netImbalanceVolume)

public:
    qint64 settlementPeriod = 0;
    double netImbalanceVolume = 0.0;

    friend bool operator==(const NivMark &, const NivMark &) = default;
};

namespace gauge {

constexpr double kHeight = 50.0;
constexpr double kMinRange = 100.0;
constexpr double kMaxRange = 1000.0;

// Position of v on a scale of -range..+range, 0 (left end) to 1 (right end).
double frac(double v, double range);
// The range after a pinch update with scale factor `scale` that began at
// `rangeAtStart`; none when the update changes nothing (scale exactly 1, or
// not a usable number).
std::optional<double> zoomedRange(double rangeAtStart, double scale);

// "+250", "-500".
QString tickLabel(int tick);
// "Short  −1000" (U+2212) and "+1000  Long"; the range is truncated.
QString leftScaleLabel(double range);
QString rightScaleLabel(double range);

// What the gauge draws, in drawing order, in gauge coordinates (the gauge
// box is 0..width × 0..50; elements may extend beyond it).
struct Element
{
    enum class Kind { Rect, Circle, Text };
    Kind kind = Kind::Rect;
    QRectF rect;
    QColor colour;
    qreal radius = 0.0; // corner radius of a Rect
    QString text;
    qreal fontSize = 0.0;    // pixels
    Qt::Alignment alignment; // of a Text inside its rect
    QColor shadow;           // of a Circle; invalid: none
    qreal shadowBlur = 0.0;

    friend bool operator==(const Element &, const Element &) = default;
};

QList<Element> layout(double width, double range, double niv, const QList<NivMark> &history);

// The history marks' labels, font size 7. A period's number starts 8 left of
// its mark, on the row at top 2; a label that would run into the one before
// moves up a row (top 2 - kHistoryRowPitch); marks too close for either row
// share one label, centred on them: consecutive periods as a range ("30–31"),
// others listed ("34, 37"), in the marks' colour (muted when they differ).
// Widths are reckoned at kHistoryCharWidth per character, no less than the
// widest character of the font.
constexpr double kHistoryFontSize = 7.0;
constexpr double kHistoryCharWidth = 0.72 * kHistoryFontSize;
constexpr double kHistoryLabelGap = 2.0;
constexpr double kHistoryRowPitch = 8.0;

struct HistoryLabel
{
    QString text;
    QList<qint64> periods; // the periods it stands for
    QRectF rect;           // the text starts at the left edge
    QColor colour;
    int row = 0; // 0 next to the marks, 1 above
};
QList<HistoryLabel> historyLabels(double width, double range, const QList<NivMark> &history);
// "30", "30–32", "30–31, 34".
QString periodsText(QList<qint64> periods);
// The width reckoned for a history label's text.
double textWidth(const QString &text);

} // namespace gauge

// The NIV gauge: track, coloured bands, ticks, the recent periods and the
// current NIV on a scale of ±range MWh. Zooms with a pinch (touch screen or
// touchpad) or Ctrl + mouse wheel, between ±100 and ±1000; starts at ±1000.
//
// The item is larger than the gauge by `overflow` on every side so that
// marks and labels at the ends are not cut: place it at -overflow around the
// 50-unit-high box the gauge occupies.
class NivGauge : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double niv READ niv WRITE setNiv NOTIFY nivChanged)
    Q_PROPERTY(QList<wattmere::dashboard::NivMark> history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(double range READ range NOTIFY rangeChanged)
    Q_PROPERTY(qreal overflow READ overflow CONSTANT)

public:
    explicit NivGauge(QQuickItem *parent = nullptr);

    double niv() const { return m_niv; }
    void setNiv(double niv);
    const QList<NivMark> &history() const { return m_history; }
    void setHistory(const QList<NivMark> &history);
    double range() const { return m_range; }
    static constexpr qreal overflow() { return 16.0; }
    // Width of the gauge itself (the item's width less the overflow).
    double gaugeWidth() const;

    // A scale gesture: begin, then updates with the factor since its start.
    Q_INVOKABLE void beginZoom();
    Q_INVOKABLE void updateZoom(double scale);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nivChanged();
    void historyChanged();
    void rangeChanged();

protected:
    bool event(QEvent *event) override;
    void touchEvent(QTouchEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool nativeGesture(QNativeGestureEvent *event);

    double m_niv = 0.0;
    QList<NivMark> m_history;
    double m_range = gauge::kMaxRange;
    double m_rangeAtScaleStart = gauge::kMaxRange;
    // Touch pinch: distance between the two fingers when it began.
    double m_touchStartDistance = 0.0;
    // Touchpad pinch: the factor accumulated since it began.
    double m_nativeScale = 1.0;
};

} // namespace wattmere::dashboard
