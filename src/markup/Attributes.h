#pragma once
// Readers of one attribute into a field, for the readers of stored streams. A missing node or
// attribute leaves the field as it was and answers false, so that a stream written by an older
// program keeps the defaults; a value that does not convert throws EConvertError.

#include "markup/Markup.h"
#include "markup/StoredText.h"

#include <QString>
#include <concepts>
#include <string>
#include <string_view>

namespace quill::markup {

// The child `name` of `node`; none when `node` is none.
const TXMLNode* ChildOf(const TXMLNode* node, std::string_view name);

// The value as stored (8-bit text).
bool ReadAttribute(const TXMLNode* node, std::string_view name, std::string& field);
// The value as stored, blanks trimmed.
bool ReadTrimmedAttribute(const TXMLNode* node, std::string_view name, std::string& field);
// Stored text made readable (Windows-1252 to Unicode).
bool ReadAttribute(const TXMLNode* node, std::string_view name, QString& field);
bool ReadAttribute(const TXMLNode* node, std::string_view name, float& field);
bool ReadAttribute(const TXMLNode* node, std::string_view name, double& field);
bool ReadAttribute(const TXMLNode* node, std::string_view name, bool& field);
// Whole numbers: a decimal integer, cut to the field's type.
template <typename T>
requires(std::integral<T> && !std::same_as<T, bool>) bool ReadAttribute(const TXMLNode* node,
                                                                        std::string_view name, T& field) {
    const std::string* value = node ? node->FindAttribute(name) : nullptr;
    if (!value) return false;
    field = static_cast<T>(TextToInt(*value));
    return true;
}

// Whether the markup writer can carry `value` in an attribute so that it reads back unchanged: no
// '>' and not both kinds of quote.
bool AttributeCanHold(std::string_view value);
// A text attribute that reads back exactly whatever it holds: a value the attribute form cannot
// carry also goes, exactly, into a child element of the same name (hex data), and the attribute
// keeps a stand-in with look-alike characters.
void AddTextAttribute(TXMLNode* node, std::string name, std::string value);
// Reads what AddTextAttribute wrote: the child element when there is one, else the attribute.
bool ReadTextAttribute(const TXMLNode* node, std::string_view name, QString& field);

// The stored text of an attribute made readable; empty when the node or the attribute is missing.
QString AttributeText(const TXMLNode* node, std::string_view name);

} // namespace quill::markup
