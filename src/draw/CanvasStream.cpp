// The canvas stream: "<Canvas>", the frame element, the "<Shapes>" block and "<Canvas>" again,
// CR LF-terminated 8-bit lines. It ends with an opening tag, and readers rely on the lenient
// markup reader to stop there.

#include "draw/BaseCanvas.h"

#include "draw/BaseShape.h"
#include "markup/Markup.h"
#include "markup/StoredText.h"

#include <QIODevice>

namespace quill::draw {

namespace {

// Clears a flag when the reading ends, however it ends.
struct LoadingGuard {
    bool& flag;
    explicit LoadingGuard(bool& f) : flag(f) { flag = true; }
    ~LoadingGuard() { flag = false; }
};

} // namespace

void TBaseCanvas::BuildShapesText() {
    std::string text = "<Shapes>\r\n";
    for (const auto& s : m_shapes)
        text += s->MarkupText() + "\r\n";
    text += "</Shapes>";
    m_shapesText = std::move(text);
}

std::string TBaseCanvas::CanvasStreamText() {
    BuildShapesText();
    std::string out = "<Canvas>\r\n";
    out += markup::TextToStoredLines(m_frameText);
    out += markup::TextToStoredLines(m_shapesText);
    out += "<Canvas>\r\n";
    return out;
}

bool TBaseCanvas::SaveCanvasStream(QIODevice& stream) {
    try {
        const std::string text = CanvasStreamText();
        return stream.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size());
    } catch (const std::exception&) {
        return false;
    }
}

bool TBaseCanvas::LoadCanvasStream(QIODevice& stream) {
    const QByteArray bytes = stream.readAll();
    return LoadCanvasText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool TBaseCanvas::LoadCanvasText(std::string_view text) {
    bool ok = false;
    {
        LoadingGuard guard(m_loading);
        // A blank stream changes nothing, not even the frame text: emptying it would make the next
        // save drop the frame the canvas still shows.
        if (!markup::IsBlank(text)) {
            m_shapesText.clear();
            try {
                markup::TXMLParser doc;
                doc.Parse(text);
                std::string frameText, shapesText;
                if (const markup::TXMLNode* frame = doc.FindChild("Frame"))
                    frameText = doc.NodeToText(*frame);
                if (const markup::TXMLNode* shapes = doc.FindChild("Shapes"))
                    shapesText = doc.NodeToText(*shapes);
                Clear();
                if (!markup::IsBlank(frameText)) LoadFrame(frameText);
                if (!markup::IsBlank(shapesText)) AddShapesFromText(shapesText);
                ok = true;
            } catch (const std::exception&) {
                // A shape whose markup does not convert: what was read before it stays.
                ok = false;
            }
        }
    }
    selectionMayHaveChanged();
    Repaint();
    return ok;
}

void TBaseCanvas::AddShapesFromText(const std::string& text) {
    m_shapesText = text;
    markup::TXMLParser doc;
    doc.Parse(m_shapesText);
    for (int i = 0; i < doc.ChildCount(); ++i) {
        const markup::TXMLNode* child = doc.ChildAt(i);
        AddShapeFromMarkup(KindFromElementName(child->Name()), doc.NodeToText(*child));
    }
    DeselectAll();
    CurrentIndex = -1;
    m_shapesText.clear();
}

} // namespace quill::draw
