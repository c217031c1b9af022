#pragma once
// Page N of a print job on any QPainter: the printer loops it over its pages, the preview paints
// it into a picture of the sheet, the batch tool and the tests into an image or a PDF.
//
// Which labels land on a page is the pure arithmetic of PrintRange.h; this class draws them with
// one job-owned copy of the label (TLabelRenderer), merging each label's datasheet row into the
// copy when the row differs from the one it shows.

#include "page/LabelRenderer.h"
#include "page/PrintRange.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace quill::page {

class TPageRenderer {
public:
    // Copies the label now (see TLabelRenderer). The page info and the datasheet are read at
    // every call, as they stand then, and must outlive the renderer.
    TPageRenderer(draw::TBaseCanvas& design, const TPageInfo& pageInfo, const data::TDatasheet& sheet);

    int PageCount() const;
    // The labels of page `page` (from 1); empty for a page the job does not have.
    std::vector<TPageLabel> Labels(int page) const;
    // Width and height of the sheet, inches.
    QSizeF PaperSize() const;

    // Paints the labels of page `page` on a painter that works in device pixels: the paper's
    // top-left corner at `paperCorner` (inches on the device) and every length times `scale`
    // (1 for paper). Nothing else is drawn: no background, no outlines. Returns the number of
    // labels drawn; a page the job does not have draws none. Merge errors propagate.
    int PaintPage(QPainter& painter, int page, const QPointF& paperCorner = {}, float scale = 1);
    // Every page of the job on a paged device (printer, PDF writer) that `painter` is active on,
    // a new page after each full one. The device's pages start at the origin of its printable
    // area, where the labels' cells are measured from.
    void PaintJob(QPainter& painter, QPagedPaintDevice& device);
    // Page `page` as a picture of the whole sheet on white, `dotsPerInch` pixels per inch
    // (rounded sizes, as the preview makes them). A null image when the sheet is too large to
    // hold in memory.
    QImage PageImage(int page, int dotsPerInch);

    TLabelRenderer& Label() { return m_label; }

    // The slot (from 0) of the first sheet where the first label goes: a sheet partly used
    // already. Outside the page's slots it counts as 0.
    void SetFirstSlot(int slot) { m_firstSlot = slot; }
    int FirstSlot() const { return m_firstSlot; }

private:
    TLabelRenderer m_label;
    const TPageInfo& m_pageInfo;
    const data::TDatasheet& m_sheet;
    int m_firstSlot = 0;
};

} // namespace quill::page
