#pragma once
// One label as printing, the preview and the exports draw it, on any QPainter (screen image,
// printer, PDF, SVG).
//
// The renderer works on its own copy of the label, taken through the canvas stream when it is
// made: merging datasheet rows re-encodes barcodes, replaces texts and loads pictures, and none
// of that may reach the canvas the user is editing (its shapes would move and the project would
// count as modified). The copy lives as long as the renderer, so a job makes one and reuses it.

#include "data/Merge.h"

#include <QMap>
#include <QString>

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace quill::draw {
class TBaseCanvas;
}

namespace quill::page {

// A barcode's module width put on whole device dots (see PlanModuleSnaps in PrintJob.h).
struct TModuleSnap {
    int Shape = 0;     // index in the label's shape list
    double Before = 0; // module width as designed, inches
    double After = 0;  // Dots / resolution
    int Dots = 0;      // device dots per module, at least 1
};

class TLabelRenderer {
public:
    // Copies the label as it stands; `design` is not touched again. Throws EPageError when the
    // copy cannot be read back.
    explicit TLabelRenderer(draw::TBaseCanvas& design);
    ~TLabelRenderer();
    TLabelRenderer(const TLabelRenderer&) = delete;
    TLabelRenderer& operator=(const TLabelRenderer&) = delete;

    // The job's copy of the label.
    const draw::TBaseCanvas& Label() const { return *m_label; }
    // Width and height of the label's outer figure, inches.
    QSizeF Size() const;

    // The datasheet row the copy shows; 0 while it shows the label as designed.
    int Row() const { return m_row; }
    // Makes the copy show datasheet row `row`: merged in printing state (a barcode keeps its
    // place and module width), and only when the copy does not show that row already, so a run
    // of equal rows is merged once. Row 0 (or less) returns to the label as designed. An object
    // that refuses its value prints empty for that row and the refusal joins Refusals().
    void ShowRow(const data::TDatasheet& sheet, int row);
    // How many merges ran since the renderer was made.
    int MergeCount() const { return m_mergeCount; }
    // Every value an object refused in the merges since the renderer was made (that object
    // printed empty for that row), for the job to report.
    const std::vector<data::TMergeRefusal>& Refusals() const { return m_refusals; }
    // The values typed for the label's prompted objects (hint words -> value), put into the copy
    // now and whenever the copy is made again; refusals join Refusals() once.
    void SetPromptAnswers(QMap<QString, QString> answers);
    const QMap<QString, QString>& PromptAnswers() const { return m_answers; }
    // Gives the copy's barcodes these module widths, now and whenever the copy is made again.
    void SetModuleSnaps(std::vector<TModuleSnap> snaps);
    const std::vector<TModuleSnap>& ModuleSnaps() const { return m_snaps; }

    // Draws every shape, clipped to the label outline and without handles, on a painter that
    // works in device pixels (its own transform still applies): the label's top-left corner lands
    // at `corner`, inches on the device, and lengths are multiplied by `scale` (1 for paper; a
    // value <= 0 counts as 1). The outline itself is not drawn.
    void Draw(QPainter& painter, const QPointF& corner, float scale = 1);
    // The label outline and its hole, stroked `penInches` wide (on the device, whatever the
    // scale), placed as Draw places the label.
    void DrawOutline(QPainter& painter, const QPointF& corner, float scale, double penInches);

private:
    void loadCopy();
    void applySnaps();
    // The prompt answers into the copy; the refusals are kept when `report`.
    void applyAnswers(bool report);

    std::string m_designText; // canvas stream of the label as designed
    // The frame as the design has it, which a canvas cleared for New keeps without frame text.
    QPainterPath m_frameRegion;
    QPainterPath m_frameOutline;
    QRectF m_frameBounds;
    std::unique_ptr<draw::TBaseCanvas> m_label;
    std::vector<TModuleSnap> m_snaps;
    QMap<QString, QString> m_answers;
    int m_row = 0;
    int m_mergeCount = 0;
    std::vector<data::TMergeRefusal> m_refusals;
};

} // namespace quill::page
