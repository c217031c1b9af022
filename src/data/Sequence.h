#pragma once
// Numbered sequences for the datasheet: prefix + zero-padded number + suffix, each value listed
// a chosen number of times.

#include <QString>
#include <QStringList>

namespace quill::data {

struct TSequenceRequest {
    QString Prefix; // "Prefix:", as typed
    QString From;   // "From:", digits
    QString To;     // "To:", digits; its length is the width of every number
    QString Suffix; // "Suffix:", as typed
    int Repeat = 1; // 1..999
    int Step = 1;   // 1..999
};

// At most this many values are generated; a larger request is refused with a message.
inline constexpr long long kMaxSequenceValues = 10'000'000;

// The values, or EDataError with the message to show: "Begine number must less than End number!"
// when To is below From, a conversion message when From or To is not a 32-bit integer, and a
// refusal when repeat or step lie outside 1..999 or the list would exceed kMaxSequenceValues.
QStringList GenerateSequence(const TSequenceRequest& request);

// The number of warnings "Value must be numeric!" that typing `text` into "From:" or "To:" gives:
// one per character outside '0'..'9' once surrounding blanks are trimmed.
int NonNumericCharacterCount(const QString& text);
inline const char* const kValueMustBeNumeric = "Value must be numeric!";

} // namespace quill::data
