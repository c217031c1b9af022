#include "markup/Attributes.h"

namespace quill::markup {

namespace {

const std::string* find(const TXMLNode* node, std::string_view name) {
    return node ? node->FindAttribute(name) : nullptr;
}

template <typename T, typename Convert>
bool readWith(const TXMLNode* node, std::string_view name, T& field, Convert convert) {
    const std::string* value = find(node, name);
    if (value) field = convert(*value);
    return value != nullptr;
}

} // namespace

const TXMLNode* ChildOf(const TXMLNode* node, std::string_view name) {
    return node ? node->FindChild(name) : nullptr;
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, std::string& field) {
    return readWith(node, name, field, [](const std::string& v) { return v; });
}

bool ReadTrimmedAttribute(const TXMLNode* node, std::string_view name, std::string& field) {
    return readWith(node, name, field, [](const std::string& v) { return std::string(TrimBlanks(v)); });
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, QString& field) {
    return readWith(node, name, field, [](const std::string& v) { return FromStoredText(v); });
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, float& field) {
    return readWith(node, name, field,
                    [](const std::string& v) { return static_cast<float>(TextToFloat(v)); });
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, double& field) {
    return readWith(node, name, field, [](const std::string& v) { return TextToFloat(v); });
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, bool& field) {
    return readWith(node, name, field, [](const std::string& v) { return TextToBool(v); });
}

QString AttributeText(const TXMLNode* node, std::string_view name) {
    const std::string* value = find(node, name);
    return value ? FromStoredText(*value) : QString();
}

} // namespace quill::markup
