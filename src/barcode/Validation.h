#pragma once
// Why a code text cannot be encoded: the kind of fault, where it is and a sentence for the user.
// Validation returns this value and never throws; the components build their exceptions from it
// at their edge, so a caller that catches one can still show what went wrong and where.

#include <string>
#include <string_view>

namespace quill::barcode {

// Result of checking a code text against a symbology.
enum ValidationResult : int {
    vrValid = 0,
    vrBadLength = 1,
    vrBadCharacter = 2,
    vrBadCheckChar = 3,
    vrOtherError = 4,
};
std::string_view ValidationResultText(ValidationResult r); // "bad length", ...

struct TValidation {
    ValidationResult kind = vrValid;
    int position = -1;   // index of the offending character in the text; -1 when no single one is
    char character = 0;  // the offending character (stored text), when position >= 0
    std::string message; // the sentence shown to the user; empty when valid

    bool Valid() const { return kind == vrValid; }

    static TValidation Ok() { return {}; }
    static TValidation Length(std::string message) { return {vrBadLength, -1, 0, std::move(message)}; }
    // A character that cannot be encoded; the message names it and its position (counted from 1).
    static TValidation Character(std::string_view text, std::size_t position);
    // A check character that does not match; `expected` is the one the data asks for.
    static TValidation CheckChar(std::string_view text, std::size_t position, char expected);
    static TValidation Other(std::string message) { return {vrOtherError, -1, 0, std::move(message)}; }
};

// One line for the user: the kind, then the message ("bad character: '#' at position 4 ...").
std::string DescribeValidation(const TValidation& v);

} // namespace quill::barcode
