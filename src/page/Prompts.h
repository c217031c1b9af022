#pragma once
// Values asked for when a job is put out: a barcode, text or picture whose origin is "Prompt when
// printing" (and a barcode's add-on or MaxiCode carrier item with that origin, where its
// symbology uses the item) takes its value from the person printing (or a batch script's --set)
// rather than from the design or the datasheet. Its hint words are the question and name the answer, so
// objects with the same hint share one answer and are asked once per job.
//
// The answers go into the job's own copy of the label (TLabelRenderer); the label being edited
// keeps its placeholder value, so printing never changes the project.

#include "data/Merge.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quill::draw {
class TBaseCanvas;
}

namespace quill::page {

// Hint words -> the value typed for them.
using TPromptAnswers = QMap<QString, QString>;

// One question of a job.
struct TPromptField {
    QString Hint;            // the hint words as the objects carry them
    QString Value;           // what the asker shows first; the answer afterwards
    std::vector<int> Shapes; // the objects that take the answer (or an item of it), by list place
};

// The value a prompted object holds until it is answered.
inline const QString kPromptPlaceholder = QStringLiteral("Prompt");

// Every distinct hint of the label's prompted objects, in the order the objects are listed. The
// first value offered is the design's own value, unless it is the placeholder.
std::vector<TPromptField> PromptedFields(const draw::TBaseCanvas& label);

// Puts each answer into the prompted objects of `label` that ask its hint, judged as a merged
// datasheet value is judged: a barcode that refuses its answer draws nothing, and the refusal is
// returned (row 0). Objects whose hint has no answer keep their value.
std::vector<data::TMergeRefusal> ApplyPromptAnswers(draw::TBaseCanvas& label, const TPromptAnswers& answers);

// The hints of the label that `answers` leaves without a value.
QStringList UnansweredHints(const draw::TBaseCanvas& label, const TPromptAnswers& answers);
// The names in `answers` that no prompted object of the label asks.
QStringList UnknownHints(const draw::TBaseCanvas& label, const TPromptAnswers& answers);

// The pre-print check for answers: the answers are tried on a copy of `design` (which is not
// touched) and the last refusal is described, or the text is empty when every object takes its
// answer.
QString PromptAnswersProblem(draw::TBaseCanvas& design, const TPromptAnswers& answers);

// Shows the questions; the asker writes each answer into the field's Value. False on Cancel.
using TAskPrompts = std::function<bool(std::vector<TPromptField>& fields)>;

// The asking part of a job: nothing to do (true) when the label prompts for nothing; otherwise
// every distinct hint is put to `ask` once, offered the answer remembered in `remembered` when
// there is one (which then keeps the new answers), and the answers are checked as
// PromptAnswersProblem does, a refusal being put to `confirm` with " Continue?". False means the
// job stops (Cancel or No); `answers` then holds nothing new.
bool AskPromptAnswers(draw::TBaseCanvas& design, TPromptAnswers& answers, TPromptAnswers& remembered,
                      const TAskPrompts& ask, const std::function<bool(const QString& question)>& confirm);

} // namespace quill::page
