#pragma once
// TStBarcodeComponent: what every barcode component offers its owner, whatever its family. It
// holds a code, says why a text cannot be its code, knows its natural size and emits its drawing as
// neutral geometry (Geometry.h). The table of symbologies (Symbology.h) makes the component of
// each symbology; the shape, the batch tool and the painter adapter see only this interface.

#include "barcode/Geometry.h"
#include "barcode/Symbology.h"
#include "barcode/Validation.h"

#include <memory>
#include <string>
#include <string_view>

namespace quill::barcode {

class TStBarcodeComponent {
public:
    virtual ~TStBarcodeComponent() = default;

    virtual TStBarCodeType Symbology() const = 0;
    const SymbologyInfo& Info() const { return symbologyInfo(Symbology()); }

    virtual const std::string& Code() const = 0;
    // Encodes the new code; a code the symbol cannot carry raises the family's exception, which
    // carries the reason (E1DBarcodeError, E2DBarcodeError).
    virtual void SetCode(std::string_view code) = 0;
    // Why `text` could not be this component's code with its present settings; never throws.
    virtual TValidation Validate(std::string_view text) const = 0;

    // The module width (narrow bar), inches.
    virtual double ModuleWidth() const = 0;
    // The natural size of the symbol, inches; a linear symbol's height is its owner's choice (0).
    virtual double SymbolWidth() const = 0;
    virtual double SymbolHeight() const = 0;

    // The font of the human-readable text, or null for a symbol without text.
    virtual const TStBarFont* TextFont() const { return nullptr; }
    // The drawing of the symbol in the rectangle (inches), valid until the next call. `measure`
    // sizes the human-readable text.
    virtual const TSymbolGeometry& Draw(float left, float top, float width, float height,
                                        const TStTextMeasure& measure) = 0;
};

// A new component of the symbology, made by its table row.
inline std::unique_ptr<TStBarcodeComponent> MakeComponent(TStBarCodeType type) {
    return isSymbology(type) ? symbologyInfo(type).make(type) : nullptr;
}

} // namespace quill::barcode
