#pragma once
// The shape classes by kind code: the element name the markup stores and the class name the
// program's listings show. One table in ShapeFactory.cpp answers every lookup.

#include <span>
#include <string_view>

namespace quill::draw {

struct TShapeKindInfo {
    int Kind;                     // TShapeKind code
    std::string_view ElementName; // root element of the shape's markup
    std::string_view ClassName;   // "TRectangle", ...
};

// Every shape class, in kind order.
std::span<const TShapeKindInfo> ShapeKinds();
// The entry of a kind code; null for 0 and for codes no class has.
const TShapeKindInfo* ShapeKindInfo(int kind);

} // namespace quill::draw
