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
    return readWith(node, name, field, [](const std::string& v) { return TextToSingle(v); });
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, double& field) {
    return readWith(node, name, field, [](const std::string& v) { return TextToFloat(v); });
}

bool ReadAttribute(const TXMLNode* node, std::string_view name, bool& field) {
    return readWith(node, name, field, [](const std::string& v) { return TextToBool(v); });
}

bool AttributeCanHold(std::string_view value) {
    // The reader ends a tag at the first '>' and a value at its delimiter, which is the double
    // quote when the value holds a single one.
    return value.find('>') == std::string_view::npos &&
           (value.find('\'') == std::string_view::npos || value.find('"') == std::string_view::npos);
}

void AddTextAttribute(TXMLNode* node, std::string name, std::string value) {
    if (AttributeCanHold(value)) {
        node->AddAttribute(std::move(name), std::move(value));
        return;
    }
    // The exact value goes into a child element of the attribute's name, as hex data (any byte,
    // blanks at either end and "]]>" included, reads back exactly); the attribute keeps a
    // stand-in that looks the same, for programs that do not know the child.
    node->AddChild(name)->SetText(BytesToHex(value));
    node->AddAttribute(std::move(name), AttributeLookAlikes(value));
}

bool ReadTextAttribute(const TXMLNode* node, std::string_view name, QString& field) {
    if (const TXMLNode* exact = node ? node->FindChild(name) : nullptr) {
        field = FromStoredText(HexToBytes(TrimBlanks(exact->Text())));
        return true;
    }
    return ReadAttribute(node, name, field);
}

QString AttributeText(const TXMLNode* node, std::string_view name) {
    const std::string* value = find(node, name);
    return value ? FromStoredText(*value) : QString();
}

} // namespace quill::markup
