/*
 * Turns bracketed GS1 text such as "(01)09501101530003" into an element string and a
 * human-readable line, or into the first fault with its input position. readElements splits the
 * text into Element records, each value character keeping its input offset. checkValue lays the
 * AI's format parts over each value, checking length first, then each part's characters and check
 * (check digit, date, time) through checkPart. ParseGs1 runs reading, value checks and a
 * repeated-AI check in that order, stopping at the first Failure. Gs1Code128Text then maps the
 * element string to Code 128 text.
 */
#include "barcode/Gs1.h"

#include "barcode/LinearEncoders.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace quill::barcode {

namespace {

// GS1 General Specifications, figure 7.11-1: GS1 AI encodable character set 82.
constexpr std::string_view kCset82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
// Each set's length is asserted so that a dropped or doubled character in the literal stops the
// build.
static_assert(kCset82.size() == 82);
// Figure 7.11-2: character set 39, for company and part identifiers.
constexpr std::string_view kCset39 = "#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(kCset39.size() == 39);
// Figure 7.11-3: character set 64, the file-safe base64 alphabet (with "=" only as trailing padding).
constexpr std::string_view kCset64 = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
static_assert(kCset64.size() == 64);

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Printable ASCII is quoted and anything else is shown in hex, so a tab in a message reads as
// 0x09; the buffer fits the four characters plus the terminator.
std::string shown(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) return std::string("'") + c + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", b);
    return hex;
}

// Does no digit check of its own and relies on the character check that checkPart runs before it;
// "0912" read at 2 gives 12.
int twoDigits(std::string_view s, std::size_t at) {
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// Expects 0..99 and keeps the leading zero, so 7 becomes "07" as it stood in the input.
std::string twoDigitText(int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// A value as read: its characters, and the offset in the input of each (escapes make the two differ).
struct Element {
    std::string Ai;
    int AiPos = 0;
    const TGs1AiFormat* Format = nullptr;
    std::string Value;
    // Runs parallel to Value: ValuePos[i] is the input offset of Value[i], and for an escaped
    // bracket it is the offset of the backslash.
    std::vector<int> ValuePos;
    int ValueStart = 0; // where the value is or would be in the input
};

struct Failure {
    TGs1Fault Fault = TGs1Fault::None;
    int Position = -1;
    std::string Message;
    explicit operator bool() const { return Fault != TGs1Fault::None; }
};

Failure fail(TGs1Fault fault, int position, std::string message) {
    return {fault, position, std::move(message)};
}

bool inSet(TGs1Component::TSet set, char c) {
    switch (set) {
    case TGs1Component::Numeric:
        return isDigit(c);
    case TGs1Component::Cset82:
        return kCset82.find(c) != std::string_view::npos;
    case TGs1Component::Cset39:
        return kCset39.find(c) != std::string_view::npos;
    case TGs1Component::Cset64:
        return kCset64.find(c) != std::string_view::npos;
    }
    return false;
}

std::string_view setName(TGs1Component::TSet set) {
    switch (set) {
    case TGs1Component::Numeric:
        return "not a digit";
    case TGs1Component::Cset82:
        return "not in GS1 character set 82";
    case TGs1Component::Cset39:
        return "not in GS1 character set 39";
    case TGs1Component::Cset64:
        return "not in GS1 character set 64";
    }
    return {};
}

// The month must already be 1..12, since it indexes kDays directly. A YY divisible by 4 (00
// included) keeps 29 days for February: 24 gives 29, 23 gives 28.
int daysIn(int month, int yy) {
    constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // YY stands for a year within 50 of today, so the century years without 29 February (1900,
    // 2100) never come up and every fourth year is a leap year.
    if (month == 2 && yy % 4 != 0) return 28;
    return kDays[month - 1];
}

// Checks the piece [from, from + length) of the value: every character against the part's set
// first, then the part's check kind. Positions in messages come from ValuePos, so they point into
// the original text.
Failure checkPart(const Element& e, const TGs1Component& part, std::size_t from, std::size_t length) {
    const std::string_view piece = std::string_view(e.Value).substr(from, length);
    const auto posOf = [&](std::size_t i) { return e.ValuePos[from + i]; };
    const std::string what = "AI (" + e.Ai + "): ";
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        // '=' passes only in a Cset64 part, only when every character after it is also '=', and
        // only when the piece ends the value: "ab==" passes, "a=b" fails at the '='.
        const bool padding = part.Set == TGs1Component::Cset64 && c == '=' &&
                             piece.find_first_not_of('=', i) == std::string_view::npos &&
                             from + length == e.Value.size();
        if (!inSet(part.Set, c) && !padding)
            return fail(TGs1Fault::BadCharacter, posOf(i),
                        what + shown(c) + " at position " + std::to_string(posOf(i)) + " is " +
                            std::string(setName(part.Set)));
    }
    switch (part.Check) {
    case TGs1Component::NoCheck:
        break;
    case TGs1Component::CheckDigit: {
        // The last character is the check digit over the ones before it, weighted 3, 1 from the
        // right: "0950110153000" sums to 47, so 3 is expected.
        const int expected = linear::EanCheckDigit(piece.substr(0, piece.size() - 1));
        const int given = piece.back() - '0';
        if (given != expected)
            return fail(TGs1Fault::BadCheckDigit, posOf(piece.size() - 1),
                        what + "check digit " + std::to_string(given) + " should be " +
                            std::to_string(expected));
        break;
    }
    case TGs1Component::DateOrNoDay:
    case TGs1Component::Date: {
        // The layout is YYMMDD. The month is tested before the day so daysIn never indexes outside
        // its table.
        const int yy = twoDigits(piece, 0), month = twoDigits(piece, 2), day = twoDigits(piece, 4);
        if (month < 1 || month > 12)
            return fail(TGs1Fault::BadDate, posOf(2),
                        what + "month " + twoDigitText(month) + " is not a month");
        // A DateOrNoDay part accepts day 00, but its month must still be valid.
        if (day == 0 && part.Check == TGs1Component::DateOrNoDay) break;
        if (day == 0)
            return fail(TGs1Fault::BadDate, posOf(4),
                        what + "day 00 is not a day (only dates that may leave the day open take 00)");
        // 240229 passes; 230229 gets the leap-year message; 240431 gets "day 31 is not a day of
        // month 04".
        if (day > daysIn(month, yy)) {
            if (month == 2 && day == 29)
                return fail(TGs1Fault::BadDate, posOf(4),
                            what + "day 29 of month 02 needs a leap year, and year " + twoDigitText(yy) +
                                " is not one");
            return fail(TGs1Fault::BadDate, posOf(4),
                        what + "day " + twoDigitText(day) + " is not a day of month " + twoDigitText(month));
        }
        break;
    }
    // The layout is HHMM with hours 00..23 and minutes 00..59; both faults are reported as
    // BadDate.
    case TGs1Component::Time: {
        const int hour = twoDigits(piece, 0), minute = twoDigits(piece, 2);
        if (hour > 23)
            return fail(TGs1Fault::BadDate, posOf(0),
                        what + "hour " + twoDigitText(hour) + " is not an hour");
        if (minute > 59)
            return fail(TGs1Fault::BadDate, posOf(2),
                        what + "minute " + twoDigitText(minute) + " is not a minute");
        break;
    }
    }
    return {};
}

Failure checkValue(const Element& e) {
    const TGs1AiFormat& f = *e.Format;
    const std::string what = "AI (" + e.Ai + "): ";
    // An empty value is caught before any part is laid, at the offset where the value would start.
    if (e.Value.empty())
        return fail(TGs1Fault::BadLength, e.ValueStart,
                    what + "no value at position " + std::to_string(e.ValueStart));

    bool numeric = true;
    std::size_t least = 0, most = 0;
    // least sums MinLength over the non-optional parts and most sums every MaxLength; the unit
    // says "digits" only when every part is numeric.
    for (int p = 0; p < f.PartCount; ++p) {
        numeric = numeric && f.Parts[p].Set == TGs1Component::Numeric;
        if (!f.Parts[p].Optional) least += f.Parts[p].MinLength;
        most += f.Parts[p].MaxLength;
    }
    const std::string unit = numeric ? " digits" : " characters";
    const std::size_t length = e.Value.size();

    // Lay the parts over the value first, so a length fault is reported before the characters.
    std::size_t spans[4][2] = {};
    int used = 0;
    std::size_t at = 0;
    // Greedy: each part takes up to its MaxLength from what is left, and an optional part is
    // skipped only when nothing is left. A single six-character part given "12345" fails with
    // "needs 6", and std::max keeps the figure from dropping below the total minimum.
    for (int p = 0; p < f.PartCount; ++p) {
        const TGs1Component& part = f.Parts[p];
        const std::size_t left = length - at;
        if (left == 0 && part.Optional) break;
        if (left < part.MinLength) {
            const std::size_t needed = at + part.MinLength;
            const bool exact = least == most;
            return fail(TGs1Fault::BadLength, e.ValueStart,
                        what + "value of " + std::to_string(length) + unit + " is too short, needs " +
                            (exact ? "" : "at least ") + std::to_string(std::max(needed, least)));
        }
        const std::size_t take = std::min<std::size_t>(left, part.MaxLength);
        spans[used][0] = at;
        spans[used][1] = take;
        ++used;
        at += take;
    }
    // Characters left after every part took its maximum make the value too long, reported at the
    // first extra character.
    if (at < length)
        return fail(TGs1Fault::BadLength, e.ValuePos[at],
                    what + "value of " + std::to_string(length) + unit + " is too long, " +
                        (least == most ? "needs " : "at most ") + std::to_string(most));

    // Only the parts actually laid are checked, so a skipped optional part is never read.
    for (int p = 0; p < used; ++p)
        if (Failure bad = checkPart(e, f.Parts[p], spans[p][0], spans[p][1])) return bad;
    return {};
}

// Splits the text into AIs and values; the first fault ends the reading.
Failure readElements(std::string_view text, std::vector<Element>& out) {
    // Every position reported is a byte offset into text.
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i == n)
        return fail(TGs1Fault::Syntax, 0,
                    "no GS1 data: type AIs in brackets with their values, e.g. (01)09501101530003");
    while (i < n) {
        if (text[i] != '(')
            return fail(TGs1Fault::Syntax, i,
                        "GS1 data starts with an AI in brackets, e.g. (01); found " + shown(text[i]) +
                            " at position " + std::to_string(i));
        const int open = i++;
        // A '(' met before ')' means the bracket was never closed, and the fault points at the
        // opening bracket.
        while (i < n && text[i] != ')' && text[i] != '(')
            ++i;
        if (i == n || text[i] == '(')
            return fail(TGs1Fault::Syntax, open,
                        "the bracket at position " + std::to_string(open) + " is not closed");
        const int close = i++;

        Element e;
        // Blanks inside the brackets are trimmed: "( 01 )" gives AI "01" with AiPos at the '0'.
        int a = open + 1, b = close;
        while (a < b && isBlank(text[a]))
            ++a;
        while (b > a && isBlank(text[b - 1]))
            --b;
        e.Ai = std::string(text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
        e.AiPos = a;
        if (e.Ai.empty())
            return fail(TGs1Fault::Syntax, open,
                        "empty brackets at position " + std::to_string(open) + ": an AI goes inside");
        for (std::size_t k = 0; k < e.Ai.size(); ++k)
            if (!isDigit(e.Ai[k]))
                return fail(TGs1Fault::Syntax, a + static_cast<int>(k),
                            "AI (" + e.Ai + ") at position " + std::to_string(a) + " is not a number: " +
                                shown(e.Ai[k]) + " at position " + std::to_string(a + static_cast<int>(k)));
        if (e.Ai.size() < 2 || e.Ai.size() > 4)
            return fail(TGs1Fault::Syntax, a,
                        "AI (" + e.Ai + ") at position " + std::to_string(a) + " has " +
                            std::to_string(e.Ai.size()) + (e.Ai.size() == 1 ? " digit" : " digits") +
                            "; AIs have 2 to 4");
        e.Format = FindGs1Ai(e.Ai);
        if (!e.Format)
            return fail(TGs1Fault::UnknownAi, a,
                        "unknown AI (" + e.Ai + ") at position " + std::to_string(a));

        // Blanks after ')' are skipped, so ValueStart is the first value character, or the next
        // '(' or the end when the value is empty.
        while (i < n && isBlank(text[i]))
            ++i;
        e.ValueStart = i;
        // A value runs to the next unescaped '('. "\(" and "\)" add a bracket, a lone ')' is a
        // syntax fault, and a backslash before anything else is kept as it is.
        while (i < n && text[i] != '(') {
            const char c = text[i];
            if (c == '\\' && i + 1 < n && (text[i + 1] == '(' || text[i + 1] == ')')) {
                e.Value += text[i + 1];
                e.ValuePos.push_back(i);
                i += 2;
                continue;
            }
            if (c == ')')
                return fail(TGs1Fault::Syntax, i,
                            "AI (" + e.Ai + "): the bracket ')' at position " + std::to_string(i) +
                                " closes none; a bracket in a value is written \\)");
            e.Value += c;
            e.ValuePos.push_back(i);
            ++i;
        }
        // Blanks before the next bracket or at the end belong to the layout, not to the value.
        while (!e.Value.empty() && isBlank(e.Value.back())) {
            e.Value.pop_back();
            e.ValuePos.pop_back();
        }
        out.push_back(std::move(e));
    }
    return {};
}

} // namespace

TGs1Result ParseGs1(std::string_view text) {
    TGs1Result result;
    std::vector<Element> elements;
    Failure bad = readElements(text, elements);
    // Values are checked only if reading succeeded, stopping at the first failing element.
    for (std::size_t k = 0; !bad && k < elements.size(); ++k)
        bad = checkValue(elements[k]);
    // One item cannot carry two different values for the same AI (a second equal one is harmless).
    std::map<std::string_view, const Element*> seen;
    for (std::size_t k = 0; !bad && k < elements.size(); ++k) {
        const Element& e = elements[k];
        const auto [it, first] = seen.emplace(e.Ai, &e);
        if (!first && it->second->Value != e.Value)
            bad = fail(TGs1Fault::RepeatedAi, e.AiPos,
                       "AI (" + e.Ai + ") at position " + std::to_string(e.AiPos) +
                           " repeats the one at position " + std::to_string(it->second->AiPos) +
                           " with another value");
    }
    // On failure ElementString and HumanText stay empty, and only the fault, its position and its
    // message are set.
    if (bad) {
        result.Error = std::move(bad.Message);
        result.Position = bad.Position;
        result.Fault = bad.Fault;
        return result;
    }
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        result.ElementString += e.Ai;
        result.ElementString += e.Value;
        // A separator follows each element whose format has no PredefinedLength, except the last,
        // which needs none.
        if (k + 1 < elements.size() && !e.Format->PredefinedLength) result.ElementString += kGs1Separator;
        // Escapes are not written back, so a bracket inside a value shows bare in the human text.
        result.HumanText += "(" + e.Ai + ")" + e.Value;
    }
    return result;
}

std::string Gs1Code128Text(std::string_view elementString) {
    // The leading FNC1 marks the symbol as GS1, and each separator becomes FNC1: "10ABC",
    // separator, "2112" turns into FNC1 "10ABC" FNC1 "2112".
    constexpr char kFnc1 = '\xC1';
    std::string code(1, kFnc1);
    for (char c : elementString)
        code += c == kGs1Separator ? kFnc1 : c;
    return code;
}

} // namespace quill::barcode
