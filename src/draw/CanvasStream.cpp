// The canvas stream: "<Canvas>", the frame element, the "<Shapes>" block and "<Canvas>" again,
// CR LF-terminated 8-bit lines. It ends with an opening tag, and readers rely on the lenient
// markup reader to stop there.

#include "draw/BaseCanvas.h"

#include "draw/BaseShape.h"
#include "draw/ShapeKinds.h"
#include "markup/Markup.h"
#include "markup/StoredText.h"

#include <QIODevice>
#include <vector>

namespace quill::draw {

namespace {

// Clears a flag when the reading ends, however it ends.
struct LoadingGuard {
    bool& flag;
    explicit LoadingGuard(bool& f) : flag(f) { flag = true; }
    ~LoadingGuard() { flag = false; }
};

// Nothing the program writes nests deeper than this below a canvas stream's root (canvas, shapes,
// shape, property, item, exact value). Deeper elements are dropped before the tree is written out
// again: a deep tree's indented text grows with the square of its depth.
constexpr int kMaxElementDepth = 8;

void pruneDeeperThan(markup::TXMLNode& root, int depth) {
    std::vector<std::pair<markup::TXMLNode*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [node, level] = stack.back();
        stack.pop_back();
        if (level >= depth) {
            node->RemoveChildren();
            continue;
        }
        for (int i = 0; i < node->ChildCount(); ++i)
            stack.emplace_back(node->ChildAt(i), level + 1);
    }
}

int shapeElementCount(const markup::TXMLNode& shapes) {
    int n = 0;
    for (int i = 0; i < shapes.ChildCount(); ++i)
        if (KindFromElementName(shapes.ChildAt(i)->Name())) ++n;
    return n;
}

// A shape element as the writer starts it: at the start of a line, unindented.
struct TShapeStart {
    std::size_t offset;
    int kind;
};

std::vector<TShapeStart> shapeStarts(std::string_view text) {
    std::vector<TShapeStart> starts;
    markup::TLineReader lines(text);
    while (!lines.AtEnd()) {
        const std::size_t offset = lines.Pos();
        const std::string_view line = lines.Next();
        if (line.size() < 2 || line[0] != '<') continue;
        const std::string_view name = line.substr(1, line.find_first_of(" />", 1) - 1);
        if (const int kind = KindFromElementName(name)) starts.push_back({offset, kind});
    }
    return starts;
}

std::string kindName(int kind) {
    const TShapeKindInfo* info = ShapeKindInfo(kind);
    std::string_view name = info ? info->ClassName : std::string_view("shape");
    if (name.starts_with("Tx"))
        name.remove_prefix(2);
    else if (name.starts_with('T'))
        name.remove_prefix(1);
    return std::string(name);
}

// What a reading of shapes from `text` lost, for the user: empty when every shape the text holds
// arrived whole. `parsed` is how many shape elements the reader found, `added` how many became
// shapes; `failure` is the conversion error that stopped the adding, if any.
} // namespace

std::string ShapesLossReport(std::string_view text, const markup::TXMLParser& doc,
                             const markup::TXMLNode* shapes, int added, const std::string& failure) {
    const int parsed = shapes ? shapeElementCount(*shapes) : 0;
    const std::vector<TShapeStart> starts = shapeStarts(text);
    const int total = std::max(static_cast<int>(starts.size()), parsed);
    // The shape the markup breaks in: a break after the last shape closed (the canvas stream
    // always ends in one) harms none.
    int damaged = -1;
    if (const std::size_t at = doc.ErrorPosition(); at > 0 && parsed > 0 && !starts.empty()) {
        const std::size_t close = text.find("\n</Shapes>", starts.back().offset);
        if (close == std::string_view::npos || at - 1 < close) {
            for (int i = 0; i < static_cast<int>(starts.size()); ++i)
                if (starts[static_cast<std::size_t>(i)].offset < at - 1) damaged = i;
            if (damaged != parsed - 1) damaged = -1;
        }
    }
    const auto nameAt = [&](int i) {
        return i < static_cast<int>(starts.size()) ? kindName(starts[static_cast<std::size_t>(i)].kind)
                                                   : std::string("shape");
    };
    const auto list = [&](int from) {
        std::string names;
        for (int i = from; i < total; ++i) {
            if (i > from + 9) {
                names += ", ...";
                break;
            }
            names += (i > from ? ", " : "") + nameAt(i);
        }
        return names;
    };
    std::string report;
    if (!failure.empty() && added < parsed) {
        report = "shape " + std::to_string(added + 1) + " (" + nameAt(added) +
                 ") holds a value that cannot be read (" + failure + ")";
        const int after = total - added - 1;
        if (after > 0)
            report += "; it and the " + std::to_string(after) + " shapes after it are missing (" +
                      list(added + 1) + ")";
        else
            report += "; it is missing";
    } else if (damaged >= 0 || total > parsed) {
        if (damaged >= 0)
            report = "shape " + std::to_string(damaged + 1) + " (" + nameAt(damaged) +
                     ") is damaged and keeps its defaults from the damage on";
        if (total > parsed) {
            if (!report.empty()) report += "; ";
            const int missing = total - parsed;
            report += std::to_string(missing) + (missing == 1 ? " shape is" : " shapes are") + " missing (" +
                      "shape " + std::to_string(parsed + 1) +
                      (missing > 1 ? " to " + std::to_string(total) : std::string()) + ": " + list(parsed) +
                      ")";
        }
    }
    return report.empty() ? report : "The label could not be read completely: " + report + ".";
}

void TBaseCanvas::addShapesOf(markup::TXMLParser& doc) {
    pruneDeeperThan(doc, kMaxElementDepth - 2);
    for (int i = 0; i < doc.ChildCount(); ++i) {
        const markup::TXMLNode* child = doc.ChildAt(i);
        AddShapeFromMarkup(KindFromElementName(child->Name()), doc.NodeToText(*child));
    }
}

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
            m_loadReport.clear();
            markup::TXMLParser doc;
            bool frameRead = false;
            std::string failure;
            try {
                doc.Parse(text);
                pruneDeeperThan(doc, kMaxElementDepth);
                std::string frameText, shapesText;
                if (const markup::TXMLNode* frame = doc.FindChild("Frame"))
                    frameText = doc.NodeToText(*frame);
                if (const markup::TXMLNode* shapes = doc.FindChild("Shapes"))
                    shapesText = doc.NodeToText(*shapes);
                Clear();
                if (!markup::IsBlank(frameText)) LoadFrame(frameText);
                frameRead = true;
                if (!markup::IsBlank(shapesText)) AddShapesFromText(shapesText);
                ok = true;
            } catch (const std::exception& e) {
                // A shape whose markup does not convert: what was read before it stays.
                ok = false;
                failure = e.what();
            }
            if (!ok && !frameRead)
                m_loadReport = "The label could not be read: its frame holds a value that cannot be read (" +
                               failure + ").";
            else
                m_loadReport = ShapesLossReport(text, doc, doc.FindChild("Shapes"), ShapeCount(), failure);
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
    addShapesOf(doc);
    DeselectAll();
    CurrentIndex = -1;
    m_shapesText.clear();
}

} // namespace quill::draw
