/*
 * Turns the words of the --set options into answers for the label's prompted objects. The hints
 * come from PromptedFields, and each word is matched against the longest hint it begins with,
 * followed by "=". Unknown names are gathered and refused together with status 2, then unanswered
 * hints and values the label's barcodes refuse end the command with status 3.
 */
#include "cli/PromptOption.h"

#include "cli/BarcodeCommand.h"
#include "cli/CommandError.h"
#include "cli/PrintCommand.h"
#include "draw/BaseCanvas.h"

#include <algorithm>

namespace quill::cli {

namespace {

// Quotes and joins names for messages: {"a", "b"} gives "'a', 'b'".
QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

page::TPromptAnswers ReadPromptAnswers(const QStringList& words, draw::TBaseCanvas& label) {
    QStringList hints;
    for (const page::TPromptField& field : page::PromptedFields(label))
        hints << field.Hint;
    // Longest first, so that a hint holding "=" is matched whole before a shorter one that
    // happens to begin it.
    QStringList byLength = hints;
    // A stable sort keeps hints of equal length in the label's field order.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    page::TPromptAnswers answers;
    QStringList unknown;
    for (const QString& word : words) {
        if (!word.contains(QLatin1Char('=')))
            fail(kExitError, "--set takes NAME=VALUE, not '" + word.toStdString() + "'");
        // Hints "size" and "size=big" with the word "size=big=7": "size=big" is tried first and
        // matches, and the answer is "7".
        const auto hint = std::find_if(byLength.begin(), byLength.end(), [&](const QString& h) {
            return word.startsWith(h + QLatin1Char('='));
        });
        if (hint == byLength.end()) {
            // The unknown NAME is everything before the first "=".
            unknown << word.left(word.indexOf(QLatin1Char('=')));
            continue;
        }
        answers.insert(*hint, word.mid(hint->size() + 1));
    }
    // Tested only after every word is read, so a single message lists all the unknown names
    // together with the hints the label does have.
    if (!unknown.isEmpty())
        fail(kExitInvalidData,
             ("--set " + quotedList(unknown) + ": no object of the label prompts with " +
              (unknown.size() == 1 ? QStringLiteral("this hint") : QStringLiteral("these hints")) +
              (hints.isEmpty() ? QStringLiteral(" (it prompts for nothing)")
                               : QStringLiteral(" (its hints: %1)").arg(quotedList(hints))))
                 .toStdString());
    const QStringList missing = page::UnansweredHints(label, answers);
    if (!missing.isEmpty())
        fail(kExitCheckFailed,
             ("the label prompts for " + quotedList(missing) + " when printing; give " +
              (missing.size() == 1 ? "it" : "each") + " a value with --set NAME=VALUE; nothing was put out")
                 .toStdString());
    const QString problem = page::PromptAnswersProblem(label, answers);
    if (!problem.isEmpty()) fail(kExitCheckFailed, problem.toStdString());
    return answers;
}

} // namespace quill::cli
