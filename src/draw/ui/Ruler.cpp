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
    move(1, 1);
    resize(orientation == orHoriz ? QSize(100, kRulerThickness) : QSize(kRulerThickness, 100));
}

void TRuler::SetScale(double startValue, double pixelsPerUnit) {
    if (startValue == m_start && pixelsPerUnit == m_pixelsPerUnit) return;
    m_start = startValue;
    m_pixelsPerUnit = pixelsPerUnit;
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

    if (m_pixelsPerUnit > 0) {
        const double step = m_pixelsPerUnit / 10.0;
        // Ticks at every tenth of a unit; k counts tenths from the reading 0.
        const long long first = static_cast<long long>(std::floor(m_start * 10.0));
        const long long last = static_cast<long long>(std::ceil((m_start + length / m_pixelsPerUnit) * 10.0));
        int lastLabelEnd = -1000000;
        for (long long k = first; k <= last; ++k) {
            const int pos = static_cast<int>(std::lround((k / 10.0 - m_start) * m_pixelsPerUnit));
            if (pos < t || pos >= length) // under the other ruler, or past the end
                continue;
            const int tenth = static_cast<int>(((k % 10) + 10) % 10);
            const int percent = tenth == 0 ? m_big : tenth == 5 ? m_middle : m_small;
            const int tick = static_cast<int>(std::lround(t * percent / 100.0));
            // Ticks grow from the edge that faces the drawing area.
            if (horiz)
                painter.drawLine(pos, t - 1, pos, t - tick);
            else
                painter.drawLine(t - 1, pos, t - tick, pos);
            if (tenth != 0 || step <= 0) continue;
            const QString number = QString::number(static_cast<double>(k) / 10.0, 'f', 0);
            const int w = fm.horizontalAdvance(number);
            if (horiz) {
                const int left = pos - w / 2;
                if (left > lastLabelEnd + 2) { // numbers that would collide are left out
                    painter.drawText(QPoint(left, fm.ascent() - 1), number);
                    lastLabelEnd = left + w;
                }
            } else {
                const int top = pos - fm.ascent() / 2;
                if (top > lastLabelEnd + 1) {
                    painter.drawText(QPoint(std::max(0, (t - tick - w) / 2), pos + fm.ascent() / 2 - 1),
                                     number);
                    lastLabelEnd = top + fm.ascent();
                }
            }
        }
    }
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
