// Operations on the selection as a whole: copy, cut and paste through the system clipboard as
// plain text, deletion, alignment and the stacking order of the current shape.

#include "draw/BaseCanvas.h"

#include "draw/BaseShape.h"
#include "markup/Markup.h"
#include "markup/StoredText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

namespace quill::draw {

namespace {

// Returns null unless the running application is a QGuiApplication, so the clipboard functions
// below simply do nothing without a GUI application.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

} // namespace

// A shape counts as part of the selection if it is either selected or focused, so the anchor is
// copied, cut and deleted even if only its focus flag is set.
bool TBaseCanvas::takesPart(const TBaseShape& shape) const {
    return shape.Selected || shape.Focused;
}

// Shapes go in list order, bottom first, one markup block per line after the tag line and an
// opening Shapes element. With no shape taking part the result is empty.
std::string TBaseCanvas::BuildClipboardText() const {
    std::string text;
    for (const auto& s : m_shapes)
        if (takesPart(*s)) text += s->MarkupText() + "\r\n";
    if (text.empty()) return {};
    return std::string(kShapeClipboardTag) + "\r\n<Shapes>\r\n" + text + "</Shapes>";
}

void TBaseCanvas::CopySelection() {
    const std::string text = BuildClipboardText();
    // An empty selection leaves whatever the clipboard already held.
    if (text.empty()) return;
    if (QClipboard* cb = clipboard()) cb->setText(markup::FromStoredText(text));
}

void TBaseCanvas::CutSelection() {
    // Walking from the top, so the text holds the topmost shape first.
    std::string body;
    std::vector<const TBaseShape*> taking;
    for (int i = ShapeCount() - 1; i >= 0; --i) {
        TBaseShape* s = ShapeAt(i);
        if (!takesPart(*s)) continue;
        body += s->MarkupText() + "\r\n";
        taking.push_back(s);
    }
    if (body.empty()) return;
    const TUndoGuard guard(*this);
    auto op = std::make_unique<TOperationRemove>("Cut", this, std::move(taking));
    // The selection is captured before the current index is cleared, so undoing the cut restores
    // both the shapes and what was selected.
    op->SelectionBefore = SelectionState();
    CurrentIndex = -1;
    RecordOperation(std::move(op));
    // The clipboard text is built from the same body as the removal, topmost shape first, the
    // reverse of the order BuildClipboardText uses.
    if (QClipboard* cb = clipboard())
        cb->setText(markup::FromStoredText(std::string(kShapeClipboardTag) + "\r\n<Shapes>\r\n" + body +
                                           "</Shapes>"));
    Repaint();
    SetModified(true);
}

bool TBaseCanvas::PasteText(const std::string& text) {
    const std::vector<std::string_view> lines = markup::SplitLines(text);
    // The text must have at least two lines and a first line equal to the clipboard tag once
    // blanks are trimmed; otherwise it returns false and the canvas is untouched.
    if (lines.size() <= 1 || markup::TrimBlanks(lines.front()) != kShapeClipboardTag) return false;
    std::string rest;
    // The lines after the tag are joined again with CRLF, so the parser sees the same line ends
    // whatever ends the clipboard text used.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        rest += lines[i];
        rest += "\r\n";
    }
    const TUndoGuard guard(*this);
    TSelectionState before = SelectionState();
    const TSelectionNotice notice(*this);
    DeselectAll();
    m_loadReport.clear();
    // The shapes added make one step, also when a later one fails (those before it stay).
    const int first = ShapeCount();
    // Every shape from index first to the end was added by this paste. With none added, no step is
    // recorded.
    const auto record = [&] {
        std::vector<const TBaseShape*> added;
        for (int i = first; i < ShapeCount(); ++i)
            added.push_back(ShapeAt(i));
        if (added.empty()) return;
        auto op = std::make_unique<TOperationAdd>("Paste", this, added);
        op->SelectionBefore = std::move(before);
        RecordDone(std::move(op));
    };
    markup::TXMLParser doc;
    doc.Parse(rest);
    try {
        addShapesOf(doc);
    } catch (const std::exception& e) {
        // The report counts the shapes added before the failure and carries the error text. The
        // partial step is recorded before the exception goes on to the caller.
        m_loadReport = ShapesLossReport(rest, doc, &doc, ShapeCount() - first, e.what());
        record();
        throw;
    }
    m_loadReport = ShapesLossReport(rest, doc, &doc, ShapeCount() - first, {});
    record();
    return true;
}

void TBaseCanvas::PasteShapes() {
    QClipboard* cb = clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (!data || !data->hasText()) return;
    // A failure inside propagates before the clipboard is emptied, so the text stays there.
    PasteText(markup::ToStoredText(cb->text()));
    // The clipboard is emptied whenever PasteText returns, whether or not it recognized the text
    // as shapes.
    cb->clear();
}

void TBaseCanvas::DeleteSelection() {
    std::vector<const TBaseShape*> taking;
    for (const auto& s : m_shapes)
        if (takesPart(*s)) taking.push_back(s.get());
    if (taking.empty()) return;
    const TUndoGuard guard(*this);
    auto op = std::make_unique<TOperationRemove>("Delete", this, std::move(taking));
    op->SelectionBefore = SelectionState();
    CurrentIndex = -1;
    RecordOperation(std::move(op));
    // The drag state and cursor are reset because the shape under the pointer may be among those
    // just removed.
    m_dragMode = dmIdle;
    setCursor(ccDefault);
    Repaint();
    SetModified(true);
}

void TBaseCanvas::AlignSelection(int mode) {
    // Modes 0 to 5 are left, right, top, bottom, vertical middle and horizontal centre, matching
    // the names below.
    if (mode < 0 || mode > 5) return;
    std::vector<TBaseShape*> selected;
    TBaseShape* focused = nullptr;
    for (auto& s : m_shapes) {
        if (!s->Selected) continue;
        // Visual bounds are refreshed before they are read, so alignment uses each shape's current
        // extent.
        s->UpdateVisualBounds();
        selected.push_back(s.get());
        if (s->Focused) focused = s.get();
    }
    // Fewer than two selected shapes leave nothing to align with.
    if (selected.size() < 2) return;
    const TBaseShape* reference = focused ? focused : selected.front();
    const QRectF ref = reference->VisualBounds;
    double lo = 0, hi = 0; // L, R, T or B in lo; a centre span in lo..hi
    switch (mode) {
    case 0:
        lo = ref.left();
        break;
    case 1:
        lo = ref.right();
        break;
    case 2:
        lo = ref.top();
        break;
    case 3:
        lo = ref.bottom();
        break;
    case 4:
        lo = ref.top(), hi = ref.bottom();
        break;
    case 5:
        lo = ref.left(), hi = ref.right();
        break;
    }
    // With no anchor, the line is the extent of the whole selection. For mode 0 with lefts 1.0,
    // 2.5 and 0.5 this gives lo 0.5 and moves of 0.5, 2.0 and 0.
    if (!focused) {
        for (const TBaseShape* s : selected) {
            const QRectF b = s->VisualBounds;
            switch (mode) {
            case 0:
                lo = std::min(lo, b.left());
                break;
            case 1:
                lo = std::max(lo, b.right());
                break;
            case 2:
                lo = std::min(lo, b.top());
                break;
            case 3:
                lo = std::max(lo, b.bottom());
                break;
            case 4:
                lo = std::min(lo, b.top()), hi = std::max(hi, b.bottom());
                break;
            case 5:
                lo = std::min(lo, b.left()), hi = std::max(hi, b.right());
                break;
            }
        }
    }
    static const char* const names[] = {"Align Left",   "Align Right",  "Align Top",
                                        "Align Bottom", "Align Middle", "Align Center"};
    auto macro = std::make_unique<TOperationMacro>(names[mode]);
    for (TBaseShape* s : selected) {
        const QRectF b = s->VisualBounds;
        double dx = 0, dy = 0;
        switch (mode) {
        case 0:
            dx = lo - b.left();
            break;
        case 1:
            dx = lo - b.right();
            break;
        case 2:
            dy = lo - b.top();
            break;
        case 3:
            dy = lo - b.bottom();
            break;
        case 4:
            // This moves the shape's centre onto the centre of the span. For a span from 1 to 3
            // and a shape at top 0 with height 1, dy is 2 − 0 − 0.5 = 1.5.
            dy = (lo + hi) / 2 - b.top() - b.height() / 2;
            break;
        case 5:
            dx = (lo + hi) / 2 - b.left() - b.width() / 2;
            break;
        }
        macro->Add(std::make_unique<TOperationMove>(s, static_cast<float>(dx), static_cast<float>(dy)));
    }
    // One step for the whole alignment; shapes already in line make none.
    const TUndoGuard guard(*this);
    // All offsets were worked out from the bounds before any shape moved, so running the moves
    // together cannot shift the reference line.
    macro->Execute();
    if (!macro->IsEmpty()) RecordDone(std::move(macro));
    Repaint();
}

void TBaseCanvas::ArrangeCurrent(int mode) {
    const int count = ShapeCount();
    const int i = CurrentIndex;
    // The last index is the topmost shape, the one drawn last and hit first. Mode 0 moves one up,
    // 1 one down, 2 to the top and 3 to the bottom.
    if (i < 0 || i >= count || count < 2) return;
    // One step up or down is an exchange with the neighbour, which is the same as moving there.
    int to = i;
    switch (mode) {
    case 0:
        to = std::min(i + 1, count - 1);
        break;
    case 1:
        to = std::max(i - 1, 0);
        break;
    case 2:
        to = count - 1;
        break;
    case 3:
        to = 0;
        break;
    default:
        return;
    }
    // A shape already at the end it is sent to makes no step; for example, mode 0 at index 3 of 4
    // shapes stops here.
    if (to == i) return;
    static const char* const names[] = {"Bring to Front", "Send to Back", "Bring to Top", "Send to Bottom"};
    const TUndoGuard guard(*this);
    const TSelectionNotice notice(*this);
    RecordOperation(std::make_unique<TOperationArrange>(names[mode], this, ShapeAt(i), i, to));
    SetModified(true);
    Repaint();
}

} // namespace quill::draw
