/*
 * Paints pages of a job. The page count and each page's labels are recomputed on every call from
 * the page info, the datasheet's print list and the first slot. PaintPage draws each label through
 * the one TLabelRenderer, and both PaintJob and PageImage go through it.
 */
#include "page/PageRenderer.h"

#include "data/Datasheet.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace quill::page {

TPageRenderer::TPageRenderer(draw::TBaseCanvas& design, const TPageInfo& pageInfo,
                             const data::TDatasheet& sheet)
    : m_label(design), m_pageInfo(pageInfo), m_sheet(sheet) {}

int TPageRenderer::PageCount() const {
    return JobPageCount(m_pageInfo, m_sheet.PrintList(), m_firstSlot);
}

std::vector<TPageLabel> TPageRenderer::Labels(int page) const {
    return PageLabels(m_pageInfo, m_sheet.PrintList(), page, m_firstSlot);
}

QSizeF TPageRenderer::PaperSize() const {
    return {m_pageInfo.PaperWidth, m_pageInfo.PaperHeight};
}

int TPageRenderer::PaintPage(QPainter& painter, int page, const QPointF& paperCorner, float scale) {
    // A scale that is zero, negative or NaN counts as 1.
    if (!(scale > 0)) scale = 1;
    const std::vector<TPageLabel> labels = Labels(page);
    for (const TPageLabel& label : labels) {
        // Consecutive labels with the same row are merged only once, because ShowRow returns early
        // for the row it already shows.
        m_label.ShowRow(m_sheet, label.Row);
        m_label.Draw(painter, paperCorner + QPointF(label.Cell.X, label.Cell.Y) * scale, scale);
    }
    return static_cast<int>(labels.size());
}

void TPageRenderer::PaintJob(QPainter& painter, QPagedPaintDevice& device) {
    const int pages = PageCount();
    for (int page = 1; page <= pages; ++page) {
        // The result of newPage is not checked here.
        if (page > 1) device.newPage();
        PaintPage(painter, page);
    }
}

QImage TPageRenderer::PageImage(int page, int dotsPerInch) {
    if (dotsPerInch < 1) dotsPerInch = 1;
    const double w = std::round(static_cast<double>(m_pageInfo.PaperWidth) * dotsPerInch);
    const double h = std::round(static_cast<double>(m_pageInfo.PaperHeight) * dotsPerInch);
    // Beyond this a damaged page layout would ask for more memory than any sheet needs.
    constexpr double kMaxPixels = 400e6;
    // The negated form also rejects a NaN size. For example, 8.5 x 11 in at 300 dpi gives 2550 x
    // 3300, about 8.4 million pixels.
    if (!(w >= 1 && h >= 1 && w * h <= kMaxPixels)) return {};
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull()) return image;
    // Dots per metre that read back as exactly `dotsPerInch`, so a page-unit inch is that many pixels.
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page);
    return image;
}

} // namespace quill::page
