/*
 * Maps shape kind codes to their stored element names and class names, and builds shapes from
 * markup. Lookups scan the table in order. Creation dispatches by kind to a typed CreateShape,
 * reading the kind from the markup's root element when the caller does not supply one.
 */
#include "draw/BarcodeShape.h"
#include "draw/ShapeKinds.h"
#include "markup/StoredText.h"

namespace quill::draw {

namespace {

// Element names as stored; "SuqarePolygon" is spelled as files have always spelled it.
// clang-format off
constexpr TShapeKindInfo kShapeKinds[] = {
    {skLine,          "Line",          "TLine"},
    {skRectangle,     "Rectangle",     "TRectangle"},
    {skSquarePolygon, "SuqarePolygon", "TSquarePolygon"},
    {skEllipse,       "Ellipse",       "TEllipse"},
    {skPicture,       "Picture",       "TxPicture"},
    {skText,          "Text",          "TText"},
    {skBarcode,       "Barcode",       "TxBarcode"},
};
// clang-format on

} // namespace

// The span covers the static table, so it stays valid for the life of the program.
std::span<const TShapeKindInfo> ShapeKinds() {
    return kShapeKinds;
}

const TShapeKindInfo* ShapeKindInfo(int kind) {
    for (const auto& e : kShapeKinds)
        if (e.Kind == kind) return &e;
    return nullptr;
}

// Surrounding blanks are trimmed first. The comparison is then exact and case-sensitive, so "line"
// returns skNone.
int KindFromElementName(std::string_view name) {
    name = markup::TrimBlanks(name);
    for (const auto& e : kShapeKinds)
        if (e.ElementName == name) return e.Kind;
    return skNone;
}

std::unique_ptr<TBaseShape> CreateShapeFromMarkup(const std::string& markupText, TBaseCanvas* canvas,
                                                  int kind) {
    // Only the root element name is needed here, so a throwaway parser reads it. An unrecognised
    // name becomes skNone, which the switch below turns into nullptr.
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
