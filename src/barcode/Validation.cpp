/*
 * Turns a validation outcome into words for the user: a fixed name for each result kind; Character
 * and CheckChar, which store the offending byte and build a sentence naming it and its position
 * counted from 1; and DescribeValidation, which joins the kind and that sentence into one line.
 */
#include "barcode/Validation.h"

namespace quill::barcode {

namespace {

// A byte as the user would recognise it: printable ASCII in quotes, anything else as a code.
std::string shown(char c) {
    // Bytes 32 to 126 are shown quoted; any other byte is shown as two uppercase hex digits taken
    // from its high and low four bits, so byte 9 gives "character 0x09".
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) return std::string("'") + c + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("character 0x") + kHex[b >> 4] + kHex[b & 15];
}

} // namespace

std::string_view ValidationResultText(ValidationResult r) {
    switch (r) {
    case vrValid:
        return "valid";
    case vrBadLength:
        return "bad length";
    case vrBadCharacter:
        return "bad character";
    case vrBadCheckChar:
        return "bad check character";
    default:
        return "other error";
    }
}

TValidation TValidation::Character(std::string_view text, std::size_t position) {
    // A position at or past the end stores and shows '\0' instead of indexing the text, so a fault
    // reported at the end can still be described.
    const char c = position < text.size() ? text[position] : '\0';
    return {vrBadCharacter, static_cast<int>(position), c,
            shown(c) + " at position " + std::to_string(position + 1) + " cannot be encoded"};
}

TValidation TValidation::CheckChar(std::string_view text, std::size_t position, char expected) {
    const char c = position < text.size() ? text[position] : '\0';
    return {vrBadCheckChar, static_cast<int>(position), c,
            "check character " + shown(c) + " at position " + std::to_string(position + 1) + " should be " +
                shown(expected)};
}

std::string DescribeValidation(const TValidation& v) {
    std::string s(ValidationResultText(v.kind));
    if (!v.message.empty()) s += ": " + v.message;
    return s;
}

} // namespace quill::barcode
