// GS1-128: the typed element string "(01)...(17)..." read by the GS1 reader and carried by Code 128
// with FNC1 first and as the separator; the text under the bars shows the AIs in brackets.

#include "barcode/Barcode1D.h"
#include "barcode/Gs1Validation.h"
#include "barcode/LinearEncoders.h"

namespace quill::barcode {

const TLinearEncoding kGs1128Encoding = {
    .encode =
        [](const TStBarCode& bc, TStBarCodeInfo& out) {
            if (bc.Code().empty()) return; // nothing to draw yet
            const TGs1Result r = ParseGs1(bc.Code());
            if (!r) throw E1DBarcodeError(Gs1Reason(bc.Code(), r));
            linear::EncodeCode128(Gs1Code128Text(r.ElementString), out);
        },
    .validate = [](std::string_view text) { return Gs1Reason(text, ParseGs1(text)); },
    .displayText =
        [](const TStBarCode& bc) {
            TGs1Result r = ParseGs1(bc.Code());
            return r ? std::move(r.HumanText) : bc.Code();
        },
};

} // namespace quill::barcode
