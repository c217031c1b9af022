#include "draw/BarcodeShape.h"
#include "markup/StoredText.h"

namespace quill::draw {

namespace {

struct ElementKind {
    std::string_view name;
    int kind;
};

// Element names as stored; "SuqarePolygon" is spelled as files have always spelled it.
constexpr ElementKind kElementKinds[] = {
    {"Line", skLine},       {"Rectangle", skRectangle}, {"SuqarePolygon", skSquarePolygon},
    {"Ellipse", skEllipse}, {"Picture", skPicture},     {"Text", skText},
    {"Barcode", skBarcode},
};

} // namespace

int KindFromElementName(std::string_view name) {
    name = markup::TrimBlanks(name);
    for (const auto& e : kElementKinds)
        if (e.name == name) return e.kind;
    return skNone;
}

std::unique_ptr<TBaseShape> CreateShapeFromMarkup(const std::string& markupText, TBaseCanvas* canvas,
                                                  int kind) {
    if (kind == skNone) {
        markup::TXMLParser probe;
        probe.Parse(markupText);
        kind = KindFromElementName(probe.Name());
    }
    switch (kind) {
    case skLine:
        return CreateShape<TLine>(markupText, canvas);
    case skRectangle:
        return CreateShape<TRectangle>(markupText, canvas);
    case skSquarePolygon:
        return CreateShape<TSquarePolygon>(markupText, canvas);
    case skEllipse:
        return CreateShape<TEllipse>(markupText, canvas);
    case skPicture:
        return CreateShape<TxPicture>(markupText, canvas);
    case skText:
        return CreateShape<TText>(markupText, canvas);
    case skBarcode:
        return CreateShape<TxBarcode>(markupText, canvas);
    default:
        return nullptr;
    }
}

} // namespace quill::draw
