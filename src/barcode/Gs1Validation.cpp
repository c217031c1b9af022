/*
 * Maps a failed GS1 reading onto the shared validation reason: length, character and check-digit
 * faults keep their own kind, every other fault becomes vrOtherError, and the reader's message is
 * kept.
 */
#include "barcode/Gs1Validation.h"

namespace quill::barcode {

TValidation Gs1Reason(std::string_view text, const TGs1Result& result) {
    if (result) return TValidation::Ok();
    TValidation v;
    switch (result.Fault) {
    case TGs1Fault::BadLength:
        v.kind = vrBadLength;
        break;
    case TGs1Fault::BadCharacter:
        v.kind = vrBadCharacter;
        break;
    case TGs1Fault::BadCheckDigit:
        v.kind = vrBadCheckChar;
        break;
    default:
        v.kind = vrOtherError;
        break;
    }
    v.message = result.Error;
    // Position and character are filled in only when the fault's offset lies inside text; -1 or an
    // offset past the end leaves them as default.
    if (result.Position >= 0 && static_cast<std::size_t>(result.Position) < text.size()) {
        v.position = result.Position;
        v.character = text[static_cast<std::size_t>(result.Position)];
    }
    return v;
}

} // namespace quill::barcode
