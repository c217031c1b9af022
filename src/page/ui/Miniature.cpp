/*
 * Draws a page layout as a small raster image and shows it in a widget. PaintMiniature sizes the
 * image so the longer paper side takes 80 % of the box. It outlines each label slot and its hole
 * in silver, then either numbers the slots or outlines the printable area in dotted red.
 * TMiniatureView holds the latest result from SetMiniature and paints it centred over a shadow;
 * while its image is null it paints nothing.
 */
#include "page/ui/Miniature.h"

#include "draw/DrawSurface.h"

#include <QPainter>
#include <cmath>

namespace quill::page::ui {

namespace {

// Kind 1 gives an ellipse; any other value, 0 included, gives a rounded rectangle using
// cornerRatio.
QPainterPath figure(int kind, const QRectF& box, double cornerRatio) {
    QPainterPath path;
    if (kind == 1)
        path.addEllipse(box);
    else
        draw::AddRoundedRectangle(path, box, cornerRatio);
    return path;
}

} // namespace

TMiniature PaintMiniature(const TPageInfo& info, QSize box, double dpi, THighlight highlight) {
    TMiniature out;
    const double s = dpi;
    const double paperW = info.PaperWidth, paperH = info.PaperHeight;
    // Zero, negative or NaN paper sides, or an empty box, return a null image with Scale 0.
    if (!(paperW > 0) || !(paperH > 0) || box.isEmpty()) return out;
    double f = 0;
    int width = 0, height = 0;
    if (paperH > paperW) {
        height = static_cast<int>(box.height() * 0.8);
        // For a 200 x 240 box at 96 dpi and 8.5 x 11 paper: height 192, f = round(192 / 96 / 11 *
        // 10000) / 10000 = 0.1818, width int(816 * 0.1818) = 148.
        f = std::round(height / s / paperH * 10000.0) / 10000.0;
        width = static_cast<int>(paperW * s * f);
    } else {
        width = static_cast<int>(box.width() * 0.8);
        f = std::round(width / s / paperW * 10000.0) / 10000.0;
        height = static_cast<int>(paperH * s * f);
    }
    if (width < 1 || height < 1 || !(f > 0)) return out;
    out.Scale = f;
    out.Image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(s / 0.0254));
    out.Image.setDotsPerMeterX(dotsPerMeter);
    out.Image.setDotsPerMeterY(dotsPerMeter);
    out.Image.fill(Qt::white);

    QPainter painter(&out.Image);
    {
        draw::TDrawSurface surface(painter);
        surface.SetSmoothing(true);
        surface.ScaleTransform(f, f);
        // Pen width and font size are divided by f so that the f scale brings them back to fixed
        // sizes.
        const QPen silver = draw::TDrawSurface::MakePen(QColor(192, 192, 192), 0.0102 / f, draw::dsSolid);
        const int slotCount = info.LabelsPerPage();
        QFont numberFont = draw::MakeFont(QStringLiteral("Arial"), 7.0 / f, 0);
        for (int k = 0; k < slotCount; ++k) {
            const std::optional<TLabelCell> cell = info.LabelCell(k);
            // An empty cell ends the loop, so no later slot is drawn.
            if (!cell) break;
            const QRectF label(cell->X, cell->Y, info.LabelWidth, info.LabelHeight);
            surface.DrawPath(silver, figure(info.OutsideFigure, label, info.CR));
            // InsideFigure 2 means no hole; any other value draws a hole centred in the label.
            if (info.InsideFigure != 2) {
                const QRectF hole(label.center().x() - info.InsideWidth / 2.0,
                                  label.center().y() - info.InsideHeight / 2.0, info.InsideWidth,
                                  info.InsideHeight);
                surface.DrawPath(silver, figure(info.InsideFigure, hole, info.InsideCR));
            }
            if (highlight == THighlight::Order)
                surface.DrawString(QString::number(k + 1), numberFont, Qt::black, label, draw::saCenter,
                                   draw::saCenter, true);
        }
    }
    if (highlight != THighlight::None && highlight != THighlight::Order) {
        // The printable area in image pixels, as the margins cut it.
        const auto px = [&](float inches) { return static_cast<int>(std::lround(f * s * inches)); };
        // With f 0.1818 at 96 dpi, a 0.5 inch margin is lround(8.73) = 9 pixels; each of the four
        // margin highlights draws the same box.
        const int left = px(info.MarginLeft), top = px(info.MarginTop);
        const int right = width - px(info.MarginRight), bottom = height - px(info.MarginBottom);
        // The box is in image pixels, so the scale is dropped; with antialiasing off the dotted
        // line stays on whole pixels.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::red, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen outlines x .. x + w, so the right and bottom lines fall on their last pixels.
        painter.drawRect(QRect(left, top, right - 1 - left, bottom - 1 - top));
    }
    return out;
}

TMiniatureView::TMiniatureView(QWidget* parent) : QWidget(parent) {}

void TMiniatureView::SetMiniature(TMiniature miniature) {
    m_miniature = std::move(miniature);
    update();
}

QPoint TMiniatureView::ImageOrigin() const {
    const QSize size = m_miniature.Image.size();
    return QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void TMiniatureView::paintEvent(QPaintEvent*) {
    if (m_miniature.Image.isNull()) return;
    QPainter painter(this);
    const QPoint at = ImageOrigin();
    // The shadow is filled first, so the image covers all of it but a 3 pixel strip to the right
    // and below.
    painter.fillRect(QRect(at + QPoint(3, 3), m_miniature.Image.size()), Qt::black);
    painter.drawImage(at, m_miniature.Image);
}

} // namespace quill::page::ui
