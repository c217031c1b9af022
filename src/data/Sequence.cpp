/*
 * GenerateSequence checks the request, then produces each number from From to To in steps of Step,
 * zero-padded to the length of the To text, wrapped in Prefix and Suffix and repeated Repeat
 * times. NonNumericCharacterCount counts characters outside 0-9 once blanks are trimmed.
 */
#include "data/Sequence.h"

#include "data/Datasheet.h"
#include "markup/StoredText.h"

#include <QCoreApplication>

namespace quill::data {

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("quill::data::Sequence", text);
}
} // namespace

QStringList GenerateSequence(const TSequenceRequest& request) {
    // Conversion errors (empty, not a number, beyond 32 bits) carry the converter's message.
    int from = 0, to = 0;
    try {
        from = markup::TextToInt(request.From.toStdString());
        to = markup::TextToInt(request.To.toStdString());
    } catch (const markup::EConvertError& error) {
        throw EDataError(error.what());
    }
    // The pad width is the To text's length as typed, sign included: From -5, To 10 gives width 2,
    // so -5 stays "-5" and 3 becomes "03".
    const qsizetype width = request.To.size();
    if (to < from) throw EDataError(tr("Begine number must less than End number!").toStdString());
    if (request.Repeat < 1 || request.Repeat > 999 || request.Step < 1 || request.Step > 999)
        throw EDataError(tr("Repeat and step must lie between 1 and 999.").toStdString());

    // Counted in 64 bits: the last step may run past the 32-bit range.
    const long long numbers = (static_cast<long long>(to) - from) / request.Step + 1;
    // From 1, to 10, step 4 gives (10-1)/4+1 = 3 numbers (1, 5, 9); with Repeat 2 the total is 6.
    const long long total = numbers * request.Repeat;
    if (total > kMaxSequenceValues)
        throw EDataError(tr("The sequence would have %1 values; at most %2 can be generated at once.")
                             .arg(total)
                             .arg(kMaxSequenceValues)
                             .toStdString());

    QStringList values;
    // Sized by the checked total, so it never exceeds kMaxSequenceValues.
    values.reserve(static_cast<qsizetype>(total));
    // A 64-bit counter, so adding Step past a To near the 32-bit limit ends the loop instead of
    // wrapping.
    for (long long number = from; number <= to; number += request.Step) {
        // The sign stays in front of the padding ("-05", not "0-5").
        QString digits = QString::number(number < 0 ? -number : number);
        const qsizetype digitWidth = number < 0 ? width - 1 : width;
        if (digits.size() < digitWidth) digits.prepend(QString(digitWidth - digits.size(), u'0'));
        if (number < 0) digits.prepend(u'-');
        const QString value = request.Prefix + digits + request.Suffix;
        for (int i = 0; i < request.Repeat; ++i)
            values << value;
    }
    return values;
}

int NonNumericCharacterCount(const QString& text) {
    int count = 0;
    // A minus sign or decimal point counts as non-numeric too.
    for (const QChar ch : markup::TrimBlanks(text))
        if (ch < u'0' || ch > u'9') ++count;
    return count;
}

} // namespace quill::data
