// The one place where the linear component meets QPainter: it measures text with the real font
// and draws the layout. Bars are filled without anti-aliasing so that their edges stay where the
// module grid puts them; text is anti-aliased.

#include "barcode/Barcode1D.h"
#include "markup/StoredText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace quill::barcode {

namespace {

// Fonts take whole pixel sizes, so text is set in a fine grid of 1/100 point and scaled to inches.
constexpr double kUnitsPerPoint = 100.0;
// At 100 units per point there are 7200 font units per inch, so dividing a measurement in font
// units by this gives inches. For example, a 500-unit advance is 500 / 7200 ≈ 0.069 inch.
constexpr double kUnitsPerInch = 72.0 * kUnitsPerPoint;

// The point size times 100 becomes the pixel size, and it is clamped to at least 1 so that a zero
// or tiny size still gives a usable font. Style bits: 1 is bold, 2 italic, 4 underline and 8
// strike-out. Hinting is off so that metrics scale linearly instead of snapping to whole pixels.
QFont qtFont(const TStBarFont& f) {
    QFont font(QString::fromStdString(f.Name));
    font.setPixelSize(std::max(1, qRound(f.Size * kUnitsPerPoint)));
    font.setBold(f.Style & 1);
    font.setItalic(f.Style & 2);
    font.setUnderline(f.Style & 4);
    font.setStrikeOut(f.Style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Lets the layout size text with the real font: each metric comes back in font units and is
// divided down to inches.
class QtTextMeasure final : public TStTextMeasure {
public:
    explicit QtTextMeasure(const QFont& font) : m_metrics(font) {}
    double TextHeight() const override { return m_metrics.height() / kUnitsPerInch; }
    double TextWidth(std::string_view text) const override {
        return m_metrics.horizontalAdvance(markup::FromStoredText(text)) / kUnitsPerInch;
    }

private:
    QFontMetricsF m_metrics;
};

// Any style other than csLeft or csRight is centred.
Qt::Alignment alignmentOf(TShowCodeStyle s) {
    switch (s) {
    case csLeft:
        return Qt::AlignLeft;
    case csRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

} // namespace

// Runs the same layout as PaintToRect and unions three things: the bar rectangles, each glyph's
// ink box placed at its pen position, and each line's text as aligned in its box. The result can
// reach outside the given rectangle where text overhangs. An empty layout yields a zero rectangle.
TStBarLayout::Rect TStBarCode::PaintedBounds(float left, float top, float width, float height) const {
    const QFont font = qtFont(m_font);
    const QFontMetricsF metrics(font);
    const TStBarLayout layout = Layout(left, top, width, height, QtTextMeasure(font));
    QRectF bounds;
    for (const auto& r : layout.bars)
        bounds |= QRectF(r.x, r.y, r.w, r.h);
    for (const auto& g : layout.glyphs) {
        const QString ch = markup::FromStoredText(std::string_view(&g.ch, 1));
        const QRectF box = metrics.boundingRect(ch);
        // The box's y is negative above the baseline, so adding it to the baseline moves the top
        // of the ink upward.
        bounds |= QRectF(g.x + box.x() / kUnitsPerInch, g.baseline + box.y() / kUnitsPerInch,
                         box.width() / kUnitsPerInch, box.height() / kUnitsPerInch);
    }
    for (const auto& line : layout.lines) {
        // The line box is scaled up to font units because the metrics work in them, and the result
        // is scaled back to inches below.
        const QRectF box(0, 0, line.w * kUnitsPerInch, line.h * kUnitsPerInch);
        const QRectF used = metrics.boundingRect(box, alignmentOf(line.align) | Qt::AlignTop | Qt::TextSingleLine,
                                                 markup::FromStoredText(line.text));
        bounds |= QRectF(line.x + used.x() / kUnitsPerInch, line.y + used.y() / kUnitsPerInch,
                         used.width() / kUnitsPerInch, used.height() / kUnitsPerInch);
    }
    return {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

void TStBarCode::SetDrawingSurface(QPainter* painter, std::uint32_t brushArgb) {
    m_painter = painter;
    m_brushArgb = brushArgb;
}

// Does nothing until SetDrawingSurface has given a painter. Text is drawn first with
// anti-aliasing, and the bars follow with it switched off. The painter's state is saved and
// restored around everything.
void TStBarCode::PaintToRect(float left, float top, float width, float height) {
    if (m_painter == nullptr)
        return;
    QPainter& p = *m_painter;
    const QFont font = qtFont(m_font);
    const TStBarLayout layout = Layout(left, top, width, height, QtTextMeasure(font));
    const QColor colour = QColor::fromRgba(m_brushArgb);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(colour);
    p.setFont(font);
    const double scale = 1.0 / kUnitsPerInch;
    for (const auto& g : layout.glyphs) {
        p.save();
        // Moves the origin to the glyph's baseline in inches, then scales by 1/7200 so that font
        // units map back to inches.
        p.translate(g.x, g.baseline);
        p.scale(scale, scale);
        p.drawText(QPointF(0, 0), markup::FromStoredText(std::string_view(&g.ch, 1)));
        p.restore();
    }
    for (const auto& line : layout.lines) {
        p.save();
        p.translate(line.x, line.y);
        p.scale(scale, scale);
        const QRectF box(0, 0, line.w * kUnitsPerInch, line.h * kUnitsPerInch);
        // TextDontClip lets text wider than its box overhang instead of being cut.
        p.drawText(box, alignmentOf(line.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   markup::FromStoredText(line.text));
        p.restore();
    }

    // Bars are filled without anti-aliasing so that their edges fall on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (const auto& r : layout.bars)
        p.fillRect(QRectF(r.x, r.y, r.w, r.h), colour);
    p.restore();
}

} // namespace quill::barcode
