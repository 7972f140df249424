#include "niv_gauge.h"

#include "screens/common/format.h"
#include "widgets/palette.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wattmere::dashboard {

namespace {

// std::clamp with an empty interval (hi < lo) is undefined; such a gauge is
// too narrow to show anything sensible, so the middle of the two is used.
double clampTo(double v, double lo, double hi)
{
    if (hi < lo)
        return (lo + hi) / 2.0;
    return std::clamp(v, lo, hi);
}

// The records that have a NIV (a null one is no reading), by period.
QList<SystemPricesRecord> sortedByPeriod(QList<SystemPricesRecord> records)
{
    records.removeIf([](const SystemPricesRecord &r) { return !r.netImbalanceVolume; });
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a.settlementPeriod < b.settlementPeriod; });
    return records;
}

// Wheel notches are turned into scale gestures of this factor per notch.
constexpr double kWheelStep = 1.25;

} // namespace

QList<SystemPricesRecord> recentHistory(QList<SystemPricesRecord> records)
{
    QList<SystemPricesRecord> sorted = sortedByPeriod(std::move(records));
    if (sorted.size() <= 6)
        return sorted;
    return sorted.mid(sorted.size() - 6);
}

std::optional<QString> buildTrend(QList<SystemPricesRecord> records)
{
    const QList<SystemPricesRecord> sorted = sortedByPeriod(std::move(records));
    if (sorted.size() < 4)
        return std::nullopt;
    const QList<SystemPricesRecord> last = sorted.mid(sorted.size() - 4);
    const auto all = [&](auto pred) { return std::all_of(last.begin(), last.end(), pred); };
    if (all([](const SystemPricesRecord &r) { return isShort(nivBand(*r.netImbalanceVolume)); }))
        return QStringLiteral("Tightening");
    if (all([](const SystemPricesRecord &r) { return isLong(nivBand(*r.netImbalanceVolume)); }))
        return QStringLiteral("Easing");
    return std::nullopt;
}

QString nivLine(const SystemPricesRecord &latest)
{
    return QStringLiteral("NIV: %1  •  SP %2")
        .arg(format::framed(u"",
                            format::signedFixedOf(format::Quantity::Volume,
                                                  format::orNoValue(latest.netImbalanceVolume), 0),
                            u" MWh"))
        .arg(latest.settlementPeriod);
}

TrendBadgeStyle trendBadgeStyle(const QString &trend)
{
    const bool tightening = trend == QStringLiteral("Tightening");
    const QRgb colour = tightening ? palette::kRed : palette::kBlue;
    return {tightening ? QStringLiteral("↗ Tightening") : QStringLiteral("↘ Easing"), QColor::fromRgba(colour),
            palette::withAlpha(colour, palette::Alpha{30}), palette::withAlpha(colour, palette::Alpha{80})};
}

namespace gauge {

double frac(double v, double range)
{
    return (std::clamp(v, -range, range) + range) / (2.0 * range);
}

std::optional<double> zoomedRange(double rangeAtStart, double scale)
{
    if (scale == 1.0 || !std::isfinite(scale) || scale <= 0.0)
        return std::nullopt;
    return std::clamp(rangeAtStart / scale, kMinRange, kMaxRange);
}

QString tickLabel(int tick)
{
    return tick > 0 ? QStringLiteral("+%1").arg(tick) : QString::number(tick);
}

QString leftScaleLabel(double range)
{
    return QStringLiteral("Short  \u2212%1").arg(static_cast<qint64>(range));
}

QString rightScaleLabel(double range)
{
    return QStringLiteral("+%1  Long").arg(static_cast<qint64>(range));
}

QString periodsText(QList<qint64> periods)
{
    std::sort(periods.begin(), periods.end());
    periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
    QStringList parts;
    for (qsizetype i = 0; i < periods.size();) {
        qsizetype j = i;
        while (j + 1 < periods.size() && periods[j + 1] == periods[j] + 1)
            ++j;
        parts.append(j == i ? QString::number(periods[i])
                            : QStringLiteral("%1\u2013%2").arg(periods[i]).arg(periods[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

double textWidth(const QString &text)
{
    return double(text.size()) * kHistoryCharWidth;
}

QList<HistoryLabel> historyLabels(double width, double range, const QList<NivMark> &history)
{
    struct Placed
    {
        double p;
        NivMark mark;
    };
    QList<Placed> marks;
    for (const NivMark &mark : history)
        marks.append({clampTo(frac(mark.netImbalanceVolume, range) * width, 0.5, width - 0.5), mark});
    std::stable_sort(marks.begin(), marks.end(), [](const Placed &a, const Placed &b) { return a.p < b.p; });

    // Runs of neighbouring marks that share a label: [first, last] indices.
    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = 0; i < marks.size(); ++i)
        groups.append({i, i});
    for (;;) {
        QList<HistoryLabel> out;
        double rowEnd[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        qsizetype crowded = -1;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const auto [first, last] = groups[g];
            QList<qint64> periods;
            QRgb colour = nivBandColour(marks[first].mark.netImbalanceVolume);
            for (qsizetype i = first; i <= last; ++i) {
                periods.append(marks[i].mark.settlementPeriod);
                if (nivBandColour(marks[i].mark.netImbalanceVolume) != colour)
                    colour = palette::kSlate;
            }
            HistoryLabel label;
            label.text = periodsText(periods);
            label.periods = periods;
            const double w = textWidth(label.text);
            // One period: its number from 8 left of the mark; a shared label
            // centred on its marks.
            const double left = first == last ? marks[first].p - 8 : (marks[first].p + marks[last].p) / 2 - w / 2;
            int row = 0;
            while (row < 2 && left < rowEnd[row] + kHistoryLabelGap)
                ++row;
            if (row == 2) {
                crowded = g;
                break;
            }
            rowEnd[row] = left + w;
            label.row = row;
            label.colour = QColor::fromRgba(colour);
            label.rect = QRectF(left, row == 0 ? 2 : 2 - kHistoryRowPitch, first == last ? 32 : w, 10);
            out.append(label);
        }
        if (crowded < 0)
            return out;
        // No room in either row: share a label with the neighbour on the left.
        groups[crowded - 1].second = groups[crowded].second;
        groups.removeAt(crowded);
    }
}

QList<Element> layout(double width, double range, double niv, const QList<NivMark> &history)
{
    using Kind = Element::Kind;
    const double w = width;
    const auto x = [&](double v) { return clampTo(frac(v, range) * w, 0.0, w); };
    const auto rect = [](QRectF r, QColor c, qreal radius = 0.0) {
        Element e;
        e.kind = Kind::Rect;
        e.rect = r;
        e.colour = c;
        e.radius = radius;
        return e;
    };
    const auto text = [](QRectF r, QColor c, QString t, qreal size, Qt::Alignment a) {
        Element e;
        e.kind = Kind::Text;
        e.rect = r;
        e.colour = c;
        e.text = std::move(t);
        e.fontSize = size;
        e.alignment = a;
        return e;
    };

    QList<Element> out;
    out.append(rect({0, 18, w, 6}, QColor::fromRgba(palette::kNavy), 3));
    // The balanced band and the slight imbalances either side of it.
    const double balanced = kNivBalancedLimit;
    const double slight = kNivSlightLimit;
    const QColor balancedColour = palette::withAlpha(nivBandStyle(NivBand::Balanced).colour, palette::Alpha{50});
    const QColor slightColour = palette::withAlpha(nivBandStyle(NivBand::SlightShort).colour, palette::Alpha{40});
    out.append(rect({x(-balanced), 18, x(balanced) - x(-balanced), 6}, balancedColour));
    if (x(-balanced) - x(-slight) > 0)
        out.append(rect({x(-slight), 18, x(-balanced) - x(-slight), 6}, slightColour));
    if (x(slight) - x(balanced) > 0)
        out.append(rect({x(balanced), 18, x(slight) - x(balanced), 6}, slightColour));
    out.append(rect({w / 2 - 0.5, 14, 1, 14}, palette::withAlpha(palette::kSlate, palette::Alpha{100})));

    for (int t : {-500, -250, 250, 500}) {
        if (std::abs(t) > range)
            continue;
        const double p = clampTo(x(t), 0.5, w - 0.5);
        out.append(rect({p - 0.5, 16, 1, 12}, palette::withAlpha(palette::kSlate, palette::Alpha{130})));
        out.append(text({p - 12, 27, 24, 10}, QColor::fromRgba(palette::kSlate), tickLabel(t), 7,
                        Qt::AlignHCenter | Qt::AlignTop));
    }

    for (const NivMark &mark : history) {
        const double p = clampTo(frac(mark.netImbalanceVolume, range) * w, 0.5, w - 0.5);
        out.append(rect({p - 0.5, 12, 1, 16},
                        palette::withAlpha(nivBandColour(mark.netImbalanceVolume), palette::Alpha{180})));
    }
    for (const HistoryLabel &label : historyLabels(width, range, history))
        out.append(text(label.rect, label.colour, label.text, kHistoryFontSize, Qt::AlignLeft | Qt::AlignTop));

    const double m = clampTo(frac(niv, range) * w, 7, w - 7);
    Element current;
    current.kind = Kind::Circle;
    current.rect = {m - 7, 14, 14, 14};
    current.colour = QColor::fromRgba(nivBandColour(niv));
    current.shadow = palette::withAlpha(nivBandColour(niv), palette::Alpha{120});
    current.shadowBlur = 4;
    out.append(current);

    const QColor muted = QColor::fromRgba(palette::kSlate);
    out.append(text({0, kHeight - 12, w / 2, 12}, muted, leftScaleLabel(range), 9, Qt::AlignLeft | Qt::AlignBottom));
    out.append(text({w / 2 - 5, kHeight - 12, 20, 12}, muted, QStringLiteral("0"), 9, Qt::AlignLeft | Qt::AlignBottom));
    out.append(
        text({w / 2, kHeight - 12, w / 2, 12}, muted, rightScaleLabel(range), 9, Qt::AlignRight | Qt::AlignBottom));
    return out;
}

} // namespace gauge

NivGauge::NivGauge(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptTouchEvents(true);
    setImplicitHeight(gauge::kHeight + 2 * overflow());
}

void NivGauge::setNiv(double niv)
{
    if (niv == m_niv)
        return;
    m_niv = niv;
    Q_EMIT nivChanged();
    update();
}

void NivGauge::setHistory(const QList<NivMark> &history)
{
    if (history == m_history)
        return;
    m_history = history;
    Q_EMIT historyChanged();
    update();
}

double NivGauge::gaugeWidth() const
{
    return std::max(0.0, width() - 2 * overflow());
}

void NivGauge::beginZoom()
{
    m_rangeAtScaleStart = m_range;
}

void NivGauge::updateZoom(double scale)
{
    const std::optional<double> range = gauge::zoomedRange(m_rangeAtScaleStart, scale);
    if (!range || *range == m_range)
        return;
    m_range = *range;
    Q_EMIT rangeChanged();
    update();
}

void NivGauge::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(overflow(), overflow());
    const QList<gauge::Element> elements = gauge::layout(gaugeWidth(), m_range, m_niv, m_history);
    for (const gauge::Element &e : elements) {
        switch (e.kind) {
        case gauge::Element::Kind::Rect:
            painter->setPen(Qt::NoPen);
            painter->setBrush(e.colour);
            if (e.radius > 0)
                painter->drawRoundedRect(e.rect, e.radius, e.radius);
            else
                painter->drawRect(e.rect);
            break;
        case gauge::Element::Kind::Circle: {
            painter->setPen(Qt::NoPen);
            if (e.shadow.isValid() && e.shadowBlur > 0) {
                // A soft halo: the shadow colour fading out over the blur radius.
                const qreal r = e.rect.width() / 2;
                const qreal outer = r + e.shadowBlur;
                QRadialGradient halo(e.rect.center(), outer);
                QColor clear = e.shadow;
                clear.setAlpha(0);
                halo.setColorAt(0.0, e.shadow);
                halo.setColorAt((r - e.shadowBlur / 2) / outer, e.shadow);
                halo.setColorAt(1.0, clear);
                painter->setBrush(halo);
                painter->drawEllipse(e.rect.center(), outer, outer);
            }
            painter->setBrush(e.colour);
            painter->drawEllipse(e.rect);
            break;
        }
        case gauge::Element::Kind::Text: {
            QFont font = painter->font();
            font.setPixelSize(qMax(1, qRound(e.fontSize)));
            painter->setFont(font);
            painter->setPen(e.colour);
            painter->setBrush(Qt::NoBrush);
            painter->drawText(e.rect, int(e.alignment) | Qt::TextDontClip, e.text);
            break;
        }
        }
    }
}

bool NivGauge::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture && nativeGesture(static_cast<QNativeGestureEvent *>(event)))
        return true;
    return QQuickPaintedItem::event(event);
}

bool NivGauge::nativeGesture(QNativeGestureEvent *event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        m_nativeScale = 1.0;
        beginZoom();
        event->accept();
        return true;
    case Qt::ZoomNativeGesture:
        // value() is the change of the scale since the previous event.
        m_nativeScale *= 1.0 + event->value();
        updateZoom(m_nativeScale);
        event->accept();
        return true;
    case Qt::EndNativeGesture:
        m_nativeScale = 1.0;
        event->accept();
        return true;
    default:
        return false;
    }
}

void NivGauge::touchEvent(QTouchEvent *event)
{
    const QList<QEventPoint> &points = event->points();
    QList<QPointF> down;
    for (const QEventPoint &p : points) {
        if (p.state() != QEventPoint::Released)
            down.append(p.position());
    }
    if (down.size() >= 2) {
        const double distance = QLineF(down[0], down[1]).length();
        if (m_touchStartDistance <= 0.0) {
            if (distance > 0.0) {
                m_touchStartDistance = distance;
                beginZoom();
                setKeepTouchGrab(true);
            }
        } else {
            updateZoom(distance / m_touchStartDistance);
        }
    } else if (m_touchStartDistance > 0.0) {
        m_touchStartDistance = 0.0;
        setKeepTouchGrab(false);
    }
    // Taken so that a second finger reaches the gauge too; a one-finger drag
    // is still taken over by the scrolling page around it.
    event->accept();
}

void NivGauge::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0) {
        beginZoom();
        updateZoom(std::pow(kWheelStep, notches));
    }
    event->accept();
}

} // namespace wattmere::dashboard
