#include "page/Prompts.h"

#include "barcode/Barcode1D.h"
#include "barcode/Validation.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseCanvas.h"
#include "markup/StoredText.h"
#include "page/LabelRenderer.h"

#include <algorithm>
#include <stdexcept>

namespace quill::page {

namespace {

const draw::TDataBindRectShape* prompted(const draw::TBaseShape* shape) {
    const auto* bound = dynamic_cast<const draw::TDataBindRectShape*>(shape);
    return bound && bound->DataOrigin == draw::doPrompt ? bound : nullptr;
}

QString objectName(const draw::TBaseShape& shape) {
    if (const auto* b = dynamic_cast<const draw::TxBarcode*>(&shape)) {
        const std::string_view name = barcode::symbologyInfo(b->BarType).displayName;
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    if (dynamic_cast<const draw::TxPicture*>(&shape)) return QStringLiteral("picture");
    return QStringLiteral("text");
}

} // namespace

std::vector<TPromptField> PromptedFields(const draw::TBaseCanvas& label) {
    std::vector<TPromptField> fields;
    for (int i = 0; i < label.ShapeCount(); ++i) {
        const draw::TDataBindRectShape* bound = prompted(label.ShapeAt(i));
        if (!bound) continue;
        auto same = std::find_if(fields.begin(), fields.end(),
                                 [&](const TPromptField& f) { return f.Hint == bound->DataExpression; });
        if (same == fields.end()) {
            fields.push_back({bound->DataExpression,
                              bound->DataValue == kPromptPlaceholder ? QString() : bound->DataValue,
                              {}});
            same = fields.end() - 1;
        }
        same->Shapes.push_back(i);
    }
    return fields;
}

std::vector<data::TMergeRefusal> ApplyPromptAnswers(draw::TBaseCanvas& label, const TPromptAnswers& answers) {
    std::vector<data::TMergeRefusal> refusals;
    for (int i = 0; i < label.ShapeCount(); ++i) {
        draw::TBaseShape* shape = label.ShapeAt(i);
        if (!prompted(shape)) continue;
        auto* bound = static_cast<draw::TDataBindRectShape*>(shape);
        const auto answer = answers.constFind(bound->DataExpression);
        if (answer == answers.constEnd()) continue;
        auto* b = dynamic_cast<draw::TxBarcode*>(shape);
        try {
            bound->SetDataValue(*answer);
            // As in the merge: a character the symbology cannot encode leaves the component as it
            // was, which must not print the previous value.
            if (b && b->IsLinear()) {
                const barcode::TValidation v =
                    barcode::ValidateBarcodeText(b->BarType, markup::ToStoredText(*answer));
                if (v.kind == barcode::vrBadCharacter)
                    throw std::runtime_error(barcode::DescribeValidation(v));
            }
            if (b) b->SetSymbolBlank(false);
        } catch (const std::exception& e) {
            refusals.push_back({0, i, objectName(*shape),
                                QStringLiteral("answer to \"%1\"").arg(answer.key()),
                                QString::fromLocal8Bit(e.what())});
            if (b) b->SetSymbolBlank(true);
        }
    }
    return refusals;
}

QStringList UnansweredHints(const draw::TBaseCanvas& label, const TPromptAnswers& answers) {
    QStringList missing;
    for (const TPromptField& field : PromptedFields(label))
        if (!answers.contains(field.Hint)) missing << field.Hint;
    return missing;
}

QStringList UnknownHints(const draw::TBaseCanvas& label, const TPromptAnswers& answers) {
    const std::vector<TPromptField> fields = PromptedFields(label);
    QStringList unknown;
    for (auto it = answers.constBegin(); it != answers.constEnd(); ++it)
        if (std::none_of(fields.begin(), fields.end(),
                         [&](const TPromptField& f) { return f.Hint == it.key(); }))
            unknown << it.key();
    return unknown;
}

QString PromptAnswersProblem(draw::TBaseCanvas& design, const TPromptAnswers& answers) {
    if (PromptedFields(design).empty()) return {};
    TLabelRenderer copy(design);
    copy.SetPromptAnswers(answers);
    const std::vector<data::TMergeRefusal>& refusals = copy.Refusals();
    if (refusals.empty()) return {};
    const data::TMergeRefusal& last = refusals.back();
    const auto* bound = static_cast<const draw::TDataBindRectShape*>(copy.Label().ShapeAt(last.ShapeIndex));
    return QStringLiteral("The value \"%1\" given for \"%2\" is an invalid code for barcode %3 (%4): %5")
        .arg(answers.value(bound->DataExpression), bound->DataExpression)
        .arg(last.ShapeIndex + 1)
        .arg(last.Object, last.Reason);
}

bool AskPromptAnswers(draw::TBaseCanvas& design, TPromptAnswers& answers, TPromptAnswers& remembered,
                      const TAskPrompts& ask, const std::function<bool(const QString& question)>& confirm) {
    std::vector<TPromptField> fields = PromptedFields(design);
    if (fields.empty()) return true;
    for (TPromptField& field : fields)
        if (const auto last = remembered.constFind(field.Hint); last != remembered.constEnd())
            field.Value = *last;
    if (!ask || !ask(fields)) return false;
    TPromptAnswers given;
    for (const TPromptField& field : fields)
        given.insert(field.Hint, field.Value);
    // Remembered even when the check stops the job: the next attempt starts from what was typed.
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        remembered.insert(it.key(), it.value());
    const QString problem = PromptAnswersProblem(design, given);
    if (!problem.isEmpty() && !(confirm && confirm(problem + QStringLiteral(" Continue?")))) return false;
    answers = given;
    return true;
}

} // namespace quill::page
