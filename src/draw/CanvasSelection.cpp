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

QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

} // namespace

bool TBaseCanvas::takesPart(const TBaseShape& shape) const {
    return shape.Selected || shape.Focused;
}

std::string TBaseCanvas::BuildClipboardText() const {
    std::string text;
    for (const auto& s : m_shapes)
        if (takesPart(*s)) text += s->MarkupText() + "\r\n";
    if (text.empty()) return {};
    return std::string(kShapeClipboardTag) + "\r\n<Shapes>\r\n" + text + "</Shapes>";
}

void TBaseCanvas::CopySelection() {
    const std::string text = BuildClipboardText();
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
    CurrentIndex = -1;
    RecordOperation(std::make_unique<TOperationRemove>("Cut", this, std::move(taking)));
    if (QClipboard* cb = clipboard())
        cb->setText(markup::FromStoredText(std::string(kShapeClipboardTag) + "\r\n<Shapes>\r\n" + body +
                                           "</Shapes>"));
    Repaint();
    SetModified(true);
}

bool TBaseCanvas::PasteText(const std::string& text) {
    const std::vector<std::string_view> lines = markup::SplitLines(text);
    if (lines.size() <= 1 || markup::TrimBlanks(lines.front()) != kShapeClipboardTag) return false;
    std::string rest;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        rest += lines[i];
        rest += "\r\n";
    }
    const TSelectionNotice notice(*this);
    DeselectAll();
    m_loadReport.clear();
    markup::TXMLParser doc;
    doc.Parse(rest);
    const int before = ShapeCount();
    try {
        addShapesOf(doc);
    } catch (const std::exception& e) {
        m_loadReport = ShapesLossReport(rest, doc, &doc, ShapeCount() - before, e.what());
        throw;
    }
    m_loadReport = ShapesLossReport(rest, doc, &doc, ShapeCount() - before, {});
    return true;
}

void TBaseCanvas::PasteShapes() {
    QClipboard* cb = clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (!data || !data->hasText()) return;
    // A failure inside propagates before the clipboard is emptied, so the text stays there.
    PasteText(markup::ToStoredText(cb->text()));
    cb->clear();
}

void TBaseCanvas::DeleteSelection() {
    std::vector<const TBaseShape*> taking;
    for (const auto& s : m_shapes)
        if (takesPart(*s)) taking.push_back(s.get());
    if (taking.empty()) return;
    CurrentIndex = -1;
    RecordOperation(std::make_unique<TOperationRemove>("Delete", this, std::move(taking)));
    m_dragMode = dmIdle;
    setCursor(ccDefault);
    Repaint();
    SetModified(true);
}

void TBaseCanvas::AlignSelection(int mode) {
    if (mode < 0 || mode > 5) return;
    std::vector<TBaseShape*> selected;
    TBaseShape* focused = nullptr;
    for (auto& s : m_shapes) {
        if (!s->Selected) continue;
        s->UpdateVisualBounds();
        selected.push_back(s.get());
        if (s->Focused) focused = s.get();
    }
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
            dy = (lo + hi) / 2 - b.top() - b.height() / 2;
            break;
        case 5:
            dx = (lo + hi) / 2 - b.left() - b.width() / 2;
            break;
        }
        s->MoveBy(static_cast<float>(dx), static_cast<float>(dy));
    }
    Repaint();
}

void TBaseCanvas::ArrangeCurrent(int mode) {
    const int count = ShapeCount();
    const int i = CurrentIndex;
    if (i < 0 || i >= count || count < 2) return;
    const auto at = m_shapes.begin() + i;
    switch (mode) {
    case 0:
        if (i == count - 1) return;
        std::iter_swap(at, at + 1);
        CurrentIndex = i + 1;
        break;
    case 1:
        if (i == 0) return;
        std::iter_swap(at, at - 1);
        CurrentIndex = i - 1;
        break;
    case 2:
        if (i == count - 1) return;
        std::rotate(at, at + 1, m_shapes.end());
        CurrentIndex = count - 1;
        break;
    case 3:
        if (i == 0) return;
        std::rotate(m_shapes.begin(), at, at + 1);
        CurrentIndex = 0;
        break;
    default:
        return;
    }
    SetModified(true);
    Repaint();
}

} // namespace quill::draw
