#pragma once
// The reason of a GS1 reader's refusal in the shape every component reports (Validation.h).

#include "barcode/Gs1.h"
#include "barcode/Validation.h"

#include <string_view>

namespace quill::barcode {

// `text` is what was read; the message is the reader's own.
TValidation Gs1Reason(std::string_view text, const TGs1Result& result);

} // namespace quill::barcode
