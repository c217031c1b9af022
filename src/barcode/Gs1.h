#pragma once
// GS1 element strings: the reader for the bracketed form people type, such as
// "(01)09501101530003(17)270101(10)ABC123", shared by GS1-128, GS1 DataMatrix and GS1 QR Code.
//
// Input: application identifiers (AIs) of 2 to 4 digits in round brackets, each followed by its
// value. Blanks at either end of the text, around the brackets and inside them are dropped. A
// value cannot hold a bracket as typed, since the bracket starts the next AI; "\(" and "\)" stand
// for a literal bracket (the backslash is not in the GS1 character sets, so the pair is free).
//
// Checks: every AI of the GS1 General Specifications section 3 (as tabulated in GS1's Barcode
// Syntax Dictionary); each value's length, its characters (digits, the 82 characters of GS1
// character set 82, the 39 of set 39, or the 64 of set 64), the GS1 modulo-10 check digit of the
// keys that carry one (SSCC, GTIN, GLN, GDTI, GCN, GSIN, GSRN, ...), dates YYMMDD (day 00 is allowed
// where the AI says "no day") and times HHMM, and that an AI repeated has the same value. Not
// checked: pairings between AIs (a batch needs a GTIN, ...), the country and currency code lists,
// the company prefix of the alphanumeric keys (GIAI, GINC, ...) and the check pair of the GMN.
// Limits on the whole length belong to each carrier (48 data characters for GS1-128, ...).
//
// Output: the element string, each AI followed by its value, with the group separator 0x1D (which
// the carriers write as FNC1) after every value whose AI is not of predefined length, except the
// last; and the human-readable text with the AIs in brackets.
//
// Carriers: GS1 DataMatrix and GS1 QR Code take ElementString as their bytes together with their
// flag for FNC1 in first position; each 0x1D becomes their FNC1 (codeword 232 in Data Matrix, the
// GS character in QR Code). GS1-128 takes Gs1Code128Text(ElementString).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quill::barcode {

enum class TGs1Fault : std::uint8_t {
    None,
    Syntax,        // brackets, empty input, an AI that is not 2 to 4 digits
    UnknownAi,     // digits that name no AI
    BadLength,     // value too short or too long, or empty
    BadCharacter,  // a character outside the AI's character set
    BadCheckDigit, // GS1 modulo-10 check digit
    BadDate,       // month, day, hour or minute out of range
    RepeatedAi,    // the same AI twice with different values
};

struct TGs1Result {
    std::string ElementString; // AIs and values, 0x1D after each value that needs a separator
    std::string HumanText;     // "(01)09501101530003(17)270101"
    std::string Error;         // empty when the text is good
    int Position = -1;         // offset in the input of the fault, -1 when good
    TGs1Fault Fault = TGs1Fault::None;

    explicit operator bool() const { return Error.empty(); }
};

// Never throws: malformed input gives Error, Position and Fault, and leaves both strings empty.
TGs1Result ParseGs1(std::string_view text);

// The group separator between element strings; the 2D encoders turn it into their FNC1.
inline constexpr char kGs1Separator = '\x1D';

// Code text for GS1-128 in the form the Code 128 encoder reads, where the byte 0xC1 stands for
// FNC1: FNC1 first, then the element string with each 0x1D separator replaced by FNC1.
std::string Gs1Code128Text(std::string_view elementString);

// One part of an AI's value, e.g. the N13 and the optional X..17 of AI 253.
struct TGs1Component {
    enum TSet : std::uint8_t { Numeric, Cset82, Cset39, Cset64 };
    enum TCheck : std::uint8_t { NoCheck, CheckDigit, DateOrNoDay, Date, Time };
    TSet Set = Numeric;
    std::uint8_t MinLength = 0; // equal to MaxLength for a fixed-length part
    std::uint8_t MaxLength = 0;
    bool Optional = false; // may be left out; only trailing parts are
    TCheck Check = NoCheck;
};

// One AI or a run of AIs that differ only in the last digit (3100 to 3105).
struct TGs1AiFormat {
    std::string_view First;
    std::string_view Last;
    bool PredefinedLength; // no separator after it, by the prefix table of the General Specifications
    TGs1Component Parts[4];
    int PartCount;
};

// The AI the digits name, or nullptr.
const TGs1AiFormat* FindGs1Ai(std::string_view ai);
// Every AI run, in AI order.
std::span<const TGs1AiFormat> Gs1AiTable();

} // namespace quill::barcode
