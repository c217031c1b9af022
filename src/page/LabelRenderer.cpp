#include "page/LabelRenderer.h"

#include "data/Merge.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseCanvas.h"
#include "draw/DrawSurface.h"
#include "page/PageInfo.h"
#include "page/Prompts.h"

#include <QPainter>

namespace quill::page {

TLabelRenderer::TLabelRenderer(draw::TBaseCanvas& design)
    : m_designText(design.CanvasStreamText()), m_frameRegion(design.FrameRegion),
      m_frameOutline(design.FrameOutline), m_frameBounds(design.FrameBounds) {
    loadCopy();
}

TLabelRenderer::~TLabelRenderer() = default;

void TLabelRenderer::loadCopy() {
    auto label = std::make_unique<draw::TBaseCanvas>();
    if (!label->LoadCanvasText(m_designText))
        throw EPageError("The label cannot be drawn: one of its objects could not be copied.");
    label->FrameRegion = m_frameRegion;
    label->FrameOutline = m_frameOutline;
    label->FrameBounds = m_frameBounds;
    label->FrameWidth = static_cast<float>(m_frameBounds.width());
    label->FrameHeight = static_cast<float>(m_frameBounds.height());
    m_label = std::move(label);
    m_row = 0;
    applySnaps();
    applyAnswers(false);
}

void TLabelRenderer::applySnaps() {
    for (const TModuleSnap& snap : m_snaps)
        if (auto* barcode = dynamic_cast<draw::TxBarcode*>(m_label->ShapeAt(snap.Shape)))
            barcode->SetBarWidth(snap.After);
    // The copy is the job's own: its changes are not the user's edits.
    m_label->SetModified(false);
}

void TLabelRenderer::applyAnswers(bool report) {
    if (m_answers.isEmpty()) return;
    // Printing state, as for a merged row: a barcode keeps its place and module width.
    m_label->Printing = true;
    std::vector<data::TMergeRefusal> refusals = ApplyPromptAnswers(*m_label, m_answers);
    m_label->Printing = false;
    if (report)
        for (data::TMergeRefusal& refusal : refusals)
            m_refusals.push_back(std::move(refusal));
    m_label->SetModified(false);
}

void TLabelRenderer::SetPromptAnswers(QMap<QString, QString> answers) {
    // Earlier answers and merged values go with the copy; the next ShowRow brings a row back.
    const bool reload = m_row != 0 || !m_answers.isEmpty();
    m_answers.clear();
    if (reload) loadCopy();
    m_answers = std::move(answers);
    applyAnswers(true);
}

void TLabelRenderer::SetModuleSnaps(std::vector<TModuleSnap> snaps) {
    m_snaps = std::move(snaps);
    if (m_row != 0)
        loadCopy(); // the merged values go with the copy; the next ShowRow brings them back
    else
        applySnaps();
}

QSizeF TLabelRenderer::Size() const {
    return {m_label->FrameWidth, m_label->FrameHeight};
}

void TLabelRenderer::ShowRow(const data::TDatasheet& sheet, int row) {
    if (row <= 0) {
        // Back to the values the design holds: the merge left the last row's in the copy.
        if (m_row != 0) loadCopy();
        return;
    }
    if (row == m_row) return;
    // Printing state: a barcode takes the value without refitting its rectangle to the symbol.
    m_label->Printing = true;
    try {
        for (data::TMergeRefusal& refusal : data::ApplyRow(*m_label, sheet, row))
            m_refusals.push_back(std::move(refusal));
    } catch (...) {
        // Half a row is no row: start again from the design.
        loadCopy();
        throw;
    }
    m_label->Printing = false;
    m_row = row;
    ++m_mergeCount;
}

void TLabelRenderer::Draw(QPainter& painter, const QPointF& corner, float scale) {
    m_label->DrawTo(painter, corner, scale);
}

void TLabelRenderer::DrawOutline(QPainter& painter, const QPointF& corner, float scale, double penInches) {
    if (!(scale > 0)) scale = 1;
    painter.save();
    {
        draw::TDrawSurface surface(painter);
        surface.SetSmoothing(true);
        surface.SetWorldTransform(QTransform::fromTranslate(-m_frameBounds.left(), -m_frameBounds.top()) *
                                  QTransform::fromScale(scale, scale) *
                                  QTransform::fromTranslate(corner.x(), corner.y()));
        // Pen widths are world units, which the scale stretches.
        surface.DrawPath(draw::TDrawSurface::MakePen(Qt::black, penInches / scale, draw::dsSolid),
                         m_frameOutline);
    }
    painter.restore();
}

} // namespace quill::page
