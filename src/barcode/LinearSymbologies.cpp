// The ten linear symbologies as the linear component uses them: casing, encoding, validation with
// its reason, the human-readable text and its layout. Each is one TLinearEncoding named by its row
// in the table of symbologies; a new linear symbology adds its own file with one more.

#include "barcode/Barcode1D.h"
#include "barcode/LinearEncoders.h"

#include <algorithm>

namespace quill::barcode {

namespace {

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Check digit text when `digits` can carry one (display only: it never throws).
std::string checkDigitText(std::string_view digits) {
    // A text with any non-digit gets no check digit, so EanCheckDigit only ever sees digits, and
    // padded then fills the missing place with '0'.
    if (!allDigits(digits)) return {};
    return std::string(1, static_cast<char>('0' + linear::EanCheckDigit(digits)));
}

// The first character of `text` that `accepts` refuses, as a reason; valid when there is none.
template <class Accepts> TValidation firstRefused(std::string_view text, Accepts accepts) {
    // The index goes to accepts along with the character so that a rule can depend on position, as
    // the Code 39 rule for '*' does.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!accepts(i, text[i])) return TValidation::Character(text, i);
    return TValidation::Ok();
}

bool isDigit(std::size_t, char c) {
    return c >= '0' && c <= '9';
}

TValidation validateEan(std::string_view text, std::size_t dataLength) {
    // Characters are checked before length, so "12a" is refused at offset 2 even though its length
    // is also wrong.
    if (TValidation v = firstRefused(text, isDigit); !v.Valid()) return v;
    // Only a text one digit longer than the data carries a check digit to verify: for EAN-13 with
    // 13 digits, the first 12 give the expected digit, and a mismatch is reported at offset 12
    // along with the digit that was expected.
    if (text.size() == dataLength + 1) {
        const int check = linear::EanCheckDigit(text.substr(0, dataLength));
        if (text.back() - '0' != check)
            return TValidation::CheckChar(text, dataLength, static_cast<char>('0' + check));
    }
    // Any other length is a length fault; 10 digits for EAN-13 give "needs 12 digits, or 13 with
    // the check digit, not 10".
    if (text.size() == dataLength || text.size() == dataLength + 1) return TValidation::Ok();
    return TValidation::Length("needs " + std::to_string(dataLength) + " digits, or " +
                               std::to_string(dataLength + 1) + " with the check digit, not " +
                               std::to_string(text.size()));
}

// Code 93 and Code 128 refuse a text with more than 255 symbol characters while converting its
// characters, so such a text counts as one with a bad character.
template <class Convert> TValidation validateConverted(std::string_view text, Convert convert) {
    // The conversion runs only for its exceptions, and its result is dropped. Both faults come
    // back without a position (-1), since the conversion does not say which character caused them;
    // out_of_range comes from SymbolValues::Push refusing a 256th value.
    try {
        convert(text);
    } catch (const E1DBarcodeError&) {
        return {vrBadCharacter, -1, 0, "the text cannot be encoded"};
    } catch (const std::out_of_range&) {
        return {vrBadCharacter, -1, 0, "more than 255 symbol characters"};
    }
    return TValidation::Ok();
}

// The first `length` characters, the check digit added to a code of `length` - 1 when the
// symbology computes one, zeros up to `length`.
std::string padded(const std::string& code, std::size_t length, bool computesCheck) {
    // For UPC-A (length 12), an 11-digit code gets its check digit as the 12th character, "123"
    // becomes "123000000000", and a longer code is cut to 12. When checkDigitText gives nothing,
    // those 11 characters get a '0' from the resize instead.
    std::string s = code.substr(0, length);
    if (computesCheck && s.size() == length - 1) s += checkDigitText(s);
    s.resize(std::max(s.size(), length), '0');
    return s;
}

std::string dropEnds(std::string s) {
    // Takes off the first and last character; a text of 0 or 1 characters shows nothing.
    return s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();
}

std::string blankControls(std::string s) {
    // Bytes below 32 would print as control characters; the unsigned cast leaves bytes of 128 and
    // above as they are.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return s;
}

void encodeEanUpc(const TStBarCode& bc, TStBarCodeInfo& out) {
    // All four EAN/UPC encodings share this; the barcode's type selects the layout, and its
    // supplemental code is the add-on.
    linear::EncodeEanUpc(bc.BarCodeType(), bc.Code(), bc.SupplementalCode(), out);
}

} // namespace

const TLinearEncoding kUpcAEncoding = {
    .encode = encodeEanUpc,
    .validate = [](std::string_view text) { return validateEan(text, 11); },
    .displayText = [](const TStBarCode& bc) { return padded(bc.Code(), 12, true); },
    .digitGroup = 5,
    .firstDigitOutside = true,
    .lastDigitOutside = true,
};

const TLinearEncoding kUpcEEncoding = {
    .encode = encodeEanUpc,
    .validate =
        [](std::string_view text) {
            // UPC-E takes exactly six digits and verifies no check digit; its display pads to six
            // without computing one.
            if (TValidation v = firstRefused(text, isDigit); !v.Valid()) return v;
            if (text.size() == 6) return TValidation::Ok();
            return TValidation::Length("needs 6 digits, not " + std::to_string(text.size()));
        },
    .displayText = [](const TStBarCode& bc) { return padded(bc.Code(), 6, false); },
    .digitGroup = 6,
};

const TLinearEncoding kEan8Encoding = {
    .encode = encodeEanUpc,
    .validate = [](std::string_view text) { return validateEan(text, 7); },
    .displayText = [](const TStBarCode& bc) { return padded(bc.Code(), 8, true); },
    .digitGroup = 4,
};

const TLinearEncoding kEan13Encoding = {
    .encode = encodeEanUpc,
    .validate = [](std::string_view text) { return validateEan(text, 12); },
    .displayText = [](const TStBarCode& bc) { return padded(bc.Code(), 13, true); },
    .digitGroup = 6,
    .firstDigitOutside = true,
};

const TLinearEncoding kInterleaved2of5Encoding = {
    .encode =
        [](const TStBarCode& bc, TStBarCodeInfo& out) {
            // The narrow-to-wide setting is what EncodeI25 takes as wideModules.
            linear::EncodeI25(bc.Code(), bc.AddCheckChar(), bc.BarNarrowToWideRatio(), out);
        },
    .validate = [](std::string_view text) { return firstRefused(text, isDigit); },
    .displayText = [](const TStBarCode& bc) { return linear::I25Digits(bc.Code(), bc.AddCheckChar()); },
    .bearerBars = true,
};

const TLinearEncoding kCodabarEncoding = {
    .letterCase = TLinearEncoding::kLowerCase,
    .encode = [](const TStBarCode& bc,
                 TStBarCodeInfo& out) { linear::EncodeCodabar(bc.Code(), bc.BarNarrowToWideRatio(), out); },
    .validate =
        [](std::string_view text) {
            // Any character CodabarValue knows is accepted at any position; with guard characters
            // hidden, the display drops the first and last typed character.
            return firstRefused(text, [](std::size_t, char c) { return linear::CodabarValue(c) >= 0; });
        },
    .displayText = [](const TStBarCode& bc) { return bc.ShowGuardChars() ? bc.Code() : dropEnds(bc.Code()); },
};

const TLinearEncoding kCode11Encoding = {
    .encode =
        [](const TStBarCode& bc, TStBarCodeInfo& out) {
            linear::EncodeCode11(bc.Code(), bc.AddCheckChar(), bc.BarNarrowToWideRatio(), out);
        },
    .validate =
        [](std::string_view text) {
            return firstRefused(text, [](std::size_t, char c) { return c == '-' || (c >= '0' && c <= '9'); });
        },
    .displayText = [](const TStBarCode& bc) { return bc.Code(); },
};

const TLinearEncoding kCode39Encoding = {
    .letterCase = TLinearEncoding::kUpperCase,
    .encode = [](const TStBarCode& bc,
                 TStBarCodeInfo& out) { linear::EncodeCode39(bc.Code(), bc.AddCheckChar(), out); },
    .validate =
        [](std::string_view text) {
            // A '*' passes only as the first or last character: "*AB*" is accepted, while "A*B" is
            // refused at offset 1.
            return firstRefused(text, [&](std::size_t i, char c) {
                // An inner '*' would be read as the end of the symbol.
                return linear::Code39Value(c) >= 0 && (c != '*' || i == 0 || i + 1 == text.size());
            });
        },
    .displayText =
        [](const TStBarCode& bc) {
            std::string s = bc.Code();
            // The text is wrapped in guards before the choice: "ABC" becomes "*ABC*", a typed
            // "*AB*" stays as it is, and a lone "*" becomes "**", because the size test on the
            // next line asks for a separate closing star.
            if (s.empty() || s.front() != '*') s.insert(s.begin(), '*');
            if (s.size() < 2 || s.back() != '*') s.push_back('*');
            return bc.ShowGuardChars() ? s : dropEnds(s);
        },
};

const TLinearEncoding kCode93Encoding = {
    .encode = [](const TStBarCode& bc,
                 TStBarCodeInfo& out) { linear::EncodeCode93(bc.Code(), bc.AddCheckChar(), out); },
    .validate =
        [](std::string_view text) {
            // Non-ASCII is refused first so that the reason carries a position; only then does the
            // full conversion, with both check values, run to catch what it refuses, such as more
            // than 255 symbol characters.
            TValidation v =
                firstRefused(text, [](std::size_t, char c) { return static_cast<unsigned char>(c) < 128; });
            if (!v.Valid()) return v;
            return validateConverted(
                text, [](std::string_view t) { linear::Code93CheckValues(linear::Code93Values(t)); });
        },
    .displayText = [](const TStBarCode& bc) { return blankControls(bc.Code()); },
};

const TLinearEncoding kCode128Encoding = {
    .encode = [](const TStBarCode& bc, TStBarCodeInfo& out) { linear::EncodeCode128(bc.Code(), out); },
    .validate =
        [](std::string_view text) {
            // Same order as Code 93: a positioned character fault first, then the full conversion.
            TValidation v =
                firstRefused(text, [](std::size_t, char c) { return linear::Code128Encodable(c); });
            if (!v.Valid()) return v;
            return validateConverted(text, [](std::string_view t) { linear::Code128Values(t); });
        },
    .displayText =
        [](const TStBarCode& bc) {
            std::string s = blankControls(bc.Code());
            // Without extended syntax, backslashes show as typed.
            if (!bc.ExtendedSyntax()) return s;
            // Subset switches (\A, \B, \C) show as two blanks, an escaped backslash as one.
            std::string out;
            // Each escape keeps its typed width of two: "\Cab\\x" shows as two blanks, "ab", a
            // blank and a backslash, then "x". A backslash before any other character, or at the
            // very end, is shown as it stands.
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char next = s[i + 1];
                    if (next == 'A' || next == 'a' || next == 'B' || next == 'b' || next == 'C' ||
                        next == 'c') {
                        out += "  ";
                        ++i;
                        continue;
                    }
                    if (next == '\\') {
                        out += " \\";
                        ++i;
                        continue;
                    }
                }
                out += s[i];
            }
            return out;
        },
};

} // namespace quill::barcode
