/*
 * Draws a design ruler from a start reading, a scale in pixels per unit and a major step. Ticks is
 * static and works out where each tick falls and which ticks carry numbers. Render turns that list
 * into lines and labels on any painter, so paintEvent and the canvas widget's cached image get the
 * same drawing. SetScale, SetMajorStep and SetCaption skip the repaint when nothing changed. The
 * marker is drawn only in paintEvent, and SetMarker repaints just the strips around its old and
 * new place.
 */
#include "draw/ui/Ruler.h"

#include "draw/BaseCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace quill::draw {

TRuler::TRuler(TRulerOrientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation) {
    setObjectName(orientation == orHoriz ? QStringLiteral("RulerH") : QStringLiteral("RulerV"));
    if (orientation == orVert) m_big = 30;
    // The canvas underneath handles the mouse; the ruler only shows where it is.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One pixel in, level with the cached image the canvas widget draws at (1, 1).
    move(1, 1);
    // The 100-pixel length is only a start; SetLength sets the real one.
    resize(orientation == orHoriz ? QSize(100, kRulerThickness) : QSize(kRulerThickness, 100));
}

void TRuler::SetScale(double startValue, double pixelsPerUnit) {
    if (startValue == m_start && pixelsPerUnit == m_pixelsPerUnit) return;
    m_start = startValue;
    m_pixelsPerUnit = pixelsPerUnit;
    update();
}

void TRuler::SetMajorStep(double units) {
    // The negated test also rejects NaN, zero and negatives, leaving the old step in place so
    // Ticks never divides by zero.
    if (!(units > 0) || units == m_majorStep) return;
    m_majorStep = units;
    update();
}

void TRuler::SetCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    update();
}

void TRuler::SetRulerColor(const QColor& color) {
    m_color = color;
    update();
}

void TRuler::SetTickPercents(int big, int middle, int small) {
    m_big = big;
    m_middle = middle;
    m_small = small;
    update();
}

void TRuler::SetLength(int pixels) {
    if (m_orientation == orHoriz)
        resize(pixels, kRulerThickness);
    else
        resize(kRulerThickness, pixels);
}

int TRuler::Length() const {
    return m_orientation == orHoriz ? width() : height();
}

std::vector<TRulerTick> TRuler::Ticks(double start, double pixelsPerUnit, double majorStep, int length) {
    std::vector<TRulerTick> ticks;
    if (!(pixelsPerUnit > 0) || !(majorStep > 0)) return ticks;
    // Ticks at every tenth of a major step; k counts them from the reading 0.
    const double tickUnits = majorStep / 10.0;
    const long long first = static_cast<long long>(std::floor(start / tickUnits));
    const long long last = static_cast<long long>(std::ceil((start + length / pixelsPerUnit) / tickUnits));
    for (long long k = first; k <= last; ++k) {
        const int pos = static_cast<int>(std::lround((k * tickUnits - start) * pixelsPerUnit));
        if (pos < kRulerThickness || pos >= length) // under the other ruler, or past the end
            continue;
        // Made non-negative so readings below zero get the right kind: k = -15 gives -5, then 5, a
        // middle tick.
        const int tenth = static_cast<int>(((k % 10) + 10) % 10);
        TRulerTick tick{pos, tenth == 0 ? tkBig : tenth == 5 ? tkMiddle : tkSmall, {}};
        // For a big tick k is a multiple of ten, so k / 10 is exact for negatives too: k = -20
        // reads -2 × majorStep.
        if (tenth == 0) tick.Number = QString::number(static_cast<double>(k / 10) * majorStep, 'f', 0);
        ticks.push_back(tick);
    }
    return ticks;
}

void TRuler::Render(QPainter& painter, const QPoint& at) const {
    const int length = Length();
    const int t = kRulerThickness;
    const bool horiz = m_orientation == orHoriz;
    painter.save();
    painter.translate(at);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(horiz ? QRect(0, 0, length, t) : QRect(0, 0, t, length), m_color);
    painter.setPen(QPen(Qt::black, 1));

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9);
    painter.setFont(font);
    const QFontMetrics fm(font);

    // Starts far to the left so the first number is always drawn.
    int lastLabelEnd = -1000000;
    for (const TRulerTick& tick : Ticks(m_start, m_pixelsPerUnit, m_majorStep, length)) {
        const int pos = tick.Position;
        const int percent = tick.Kind == tkBig ? m_big : tick.Kind == tkMiddle ? m_middle : m_small;
        // Thickness times percent, rounded: 16 × 35 / 100 = 5.6 gives a 6-pixel big tick.
        const int size = static_cast<int>(std::lround(t * percent / 100.0));
        // Ticks grow from the edge that faces the drawing area.
        if (horiz)
            painter.drawLine(pos, t - 1, pos, t - size);
        else
            painter.drawLine(t - 1, pos, t - size, pos);
        if (tick.Number.isEmpty()) continue;
        const int w = fm.horizontalAdvance(tick.Number);
        if (horiz) {
            const int left = pos - w / 2;
            // A number is centred on its tick and needs a gap of more than two pixels after the
            // previous one: if that one ends at 40, this one must start at 43 or later.
            if (left > lastLabelEnd + 2) { // numbers that would collide are left out
                painter.drawText(QPoint(left, fm.ascent() - 1), tick.Number);
                lastLabelEnd = left + w;
            }
        } else {
            // Vertical numbers are centred on the tick by half the ascent and centred across the
            // space left beside the tick (clamped at 0); lastLabelEnd then holds the bottom of the
            // text.
            const int top = pos - fm.ascent() / 2;
            if (top > lastLabelEnd + 1) {
                painter.drawText(QPoint(std::max(0, (t - size - w) / 2), pos + fm.ascent() / 2 - 1),
                                 tick.Number);
                lastLabelEnd = top + fm.ascent();
            }
        }
    }
    // Drawn last, at the start of the ruler, over anything already there.
    if (horiz && !m_caption.isEmpty()) painter.drawText(QPoint(0, fm.ascent() - 1), m_caption);
    painter.restore();
}

void TRuler::SetMarker(int position) {
    if (position == m_marker) return;
    const int old = m_marker;
    m_marker = position;
    // Only the two thin strips change.
    for (int p : {old, position}) {
        if (p < 0) continue;
        update(m_orientation == orHoriz ? QRect(p - 1, 0, 3, kRulerThickness)
                                        : QRect(0, p - 1, kRulerThickness, 3));
    }
}

void TRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Render(p, QPoint(0, 0));
    if (m_marker < 0) return;
    // A dotted line across the ruler that inverts what it crosses.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::white, 1, Qt::DotLine, Qt::SquareCap);
    p.setPen(pen);
    if (m_orientation == orHoriz)
        p.drawLine(m_marker, 0, m_marker, kRulerThickness - 1);
    else
        p.drawLine(0, m_marker, kRulerThickness - 1, m_marker);
}

} // namespace quill::draw
