// The label frame: the outline of the label stock with an optional hole, built from the page
// info's figure and sizes, stored as path points in the frame markup, and loaded from that markup
// (whether just built or read from a canvas stream).

#include "draw/BaseCanvas.h"

#include "draw/DrawSurface.h"
#include "markup/Markup.h"
#include "markup/StoredText.h"

#include <algorithm>

namespace quill::draw {

namespace {

using markup::FloatToText;
using markup::TXMLNode;

// Figure 1 an inscribed ellipse; figure 0 a rounded rectangle whose corner arcs have the
// diameter ratio * min(w, h), pieces joined by straight segments; ratio 0 the plain rectangle.
QPainterPath figurePath(int figure, const QSizeF& size, float ratio) {
    const double w = size.width(), h = size.height(), x = -w / 2, y = -h / 2;
    QPainterPath path;
    if (figure == 1) {
        path.addEllipse(QRectF(x, y, w, h));
    } else {
        AddRoundedRectangle(path, QRectF(x, y, w, h), ratio);
    }
    return path;
}

void appendPointLines(std::string& text, const QPainterPath& path) {
    const std::vector<TPathPoint> points = PathPoints(path);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Stored geometry is single precision; write the value the frame will hold.
        const float x = static_cast<float>(points[i].point.x());
        const float y = static_cast<float>(points[i].point.y());
        text += "<P" + std::to_string(i) + " X='" + FloatToText(x) + "' Y='" + FloatToText(y) + "' Typ='" +
                std::to_string(points[i].type) + "'/>\r\n";
    }
}

// The children of a figure element, in document order, as path points; their names are not read.
QPainterPath readFigure(const TXMLNode& figure) {
    std::vector<TPathPoint> points;
    points.reserve(static_cast<std::size_t>(figure.ChildCount()));
    for (int i = 0; i < figure.ChildCount(); ++i) {
        const TXMLNode* p = figure.ChildAt(i);
        // Not ReadAttribute: a point without a coordinate is damaged and must fail, not read as 0.
        const float x = markup::TextToSingle(p->GetAttribute("X"));
        const float y = markup::TextToSingle(p->GetAttribute("Y"));
        const auto type = static_cast<std::uint8_t>(markup::TextToInt(p->GetAttribute("Typ")));
        points.push_back({QPointF(x, y), type});
    }
    return PathFromPoints(points);
}

} // namespace

void TBaseCanvas::SetLabelFrame(int outerFigure, const QSizeF& outerSize, float outerCornerRatio,
                                int innerFigure, const QSizeF& innerSize, float innerCornerRatio) {
    if (outerFigure < 0 || outerFigure >= 2) return;
    const QPainterPath outer = figurePath(outerFigure, outerSize, outerCornerRatio);
    std::string text = "<Frame>\r\n";
    if (!outer.isEmpty()) {
        text += "<OutsideFigurePnts>\r\n";
        appendPointLines(text, outer);
        text += "</OutsideFigurePnts>\r\n";
    }
    const bool hole = (innerFigure == 0 || innerFigure == 1) && innerSize.width() < outerSize.width() &&
                      innerSize.height() < outerSize.height();
    if (hole) {
        text += "<InsideFigures>\r\n<F1>\r\n";
        appendPointLines(text, figurePath(innerFigure, innerSize, innerCornerRatio));
        text += "</F1>\r\n</InsideFigures>\r\n";
    }
    text += "</Frame>";
    LoadFrame(text);
    Repaint();
}

void TBaseCanvas::LoadFrame(const std::string& frameText) {
    markup::TXMLParser doc;
    doc.Parse(frameText);
    QPainterPath outside;
    if (const TXMLNode* figure = doc.FindChild("OutsideFigurePnts")) outside = readFigure(*figure);
    std::vector<QPainterPath> holes;
    if (const TXMLNode* inside = doc.FindChild("InsideFigures"))
        for (int i = 0; i < inside->ChildCount(); ++i)
            holes.push_back(readFigure(*inside->ChildAt(i)));

    // Everything is read before anything changes, so a conversion error keeps the old frame.
    m_frameText = frameText;
    outside.setFillRule(Qt::WindingFill);
    FrameRegion = outside;
    FrameOutline = outside;
    FrameBounds = outside.boundingRect();
    FrameWidth = static_cast<float>(FrameBounds.width());
    FrameHeight = static_cast<float>(FrameBounds.height());
    for (const QPainterPath& hole : holes) {
        FrameRegion = FrameRegion.subtracted(hole);
        FrameOutline.addPath(hole);
    }
    CenterView();
    UpdateRulers();
}

} // namespace quill::draw
