/*
 * Collects the label's prompted values into fields keyed by hint, and writes answers back into a
 * label. Prompted values are the data expressions of shapes bound to a prompt, plus the add-on or
 * MaxiCode carrier items a barcode's symbology uses. PromptedFields lists the fields, and
 * applyAnswers stores answers shape by shape, gathering refusals. PromptAnswersProblem tries the
 * answers on a copy loaded from the canvas stream. AskPromptAnswers seeds the fields from
 * remembered answers, calls the asker, remembers what was typed, and lets the confirm callback
 * overrule a problem. UnansweredHints and UnknownHints compare the answers with the fields by
 * hint.
 */
#include "page/Prompts.h"

#include "barcode/Barcode1D.h"
#include "barcode/Validation.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseCanvas.h"
#include "markup/StoredText.h"

#include <algorithm>
#include <stdexcept>

namespace quill::page {

namespace {

// Returns only data-bound shapes whose origin is a prompt; any other shape gives nullptr, as does
// a null shape, since dynamic_cast of null is null.
const draw::TDataBindRectShape* prompted(const draw::TBaseShape* shape) {
    const auto* bound = dynamic_cast<const draw::TDataBindRectShape*>(shape);
    return bound && bound->DataOrigin == draw::doPrompt ? bound : nullptr;
}

// The object word used in refusal messages: the barcode's symbology display name, "picture", or
// "text" for any other shape.
QString objectName(const draw::TBaseShape& shape) {
    if (const auto* b = dynamic_cast<const draw::TxBarcode*>(&shape)) {
        const std::string_view name = barcode::symbologyInfo(b->BarType).displayName;
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    if (dynamic_cast<const draw::TxPicture*>(&shape)) return QStringLiteral("picture");
    return QStringLiteral("text");
}

// A barcode's secondary items that its symbology uses now: the add-on of EAN and UPC, the
// carrier fields of a MaxiCode in mode 2 or 3.
struct TItemRef {
    // A member pointer and its setter let one loop read each item and store a changed copy back
    // through the setter's checks.
    draw::TCustomData draw::TxBarcode::*item;
    void (draw::TxBarcode::*store)(const draw::TCustomData&);
    const char* name;
};

std::vector<TItemRef> usedItems(const draw::TxBarcode& b) {
    using B = draw::TxBarcode;
    // A symbology with an add-on yields only the add-on. A MaxiCode in any mode other than 2 or 3,
    // and every other symbology, yields nothing.
    if (barcode::symbologyInfo(b.BarType).supportsAddOn) return {{&B::AddOnItem, &B::SetAddOnItem, "add-on"}};
    if (b.BarType == barcode::bcMaxiCode &&
        (b.MaxiMode == barcode::cmMode2 || b.MaxiMode == barcode::cmMode3))
        return {{&B::MaxiPostalItem, &B::SetMaxiPostalItem, "postal code"},
                {&B::MaxiCountryItem, &B::SetMaxiCountryItem, "country code"},
                {&B::MaxiServiceItem, &B::SetMaxiServiceItem, "service class"}};
    return {};
}

// Fields merge by hint: a later shape with the same hint adds its index to the existing field, and
// the value stays the first shape's. The placeholder value becomes empty.
void addField(std::vector<TPromptField>& fields, const QString& hint, const QString& value, int shape) {
    auto same =
        std::find_if(fields.begin(), fields.end(), [&](const TPromptField& f) { return f.Hint == hint; });
    if (same == fields.end()) {
        fields.push_back({hint, value == kPromptPlaceholder ? QString() : value, {}});
        same = fields.end() - 1;
    }
    // The back check stops a shape from being listed twice when its value and an item share a
    // hint.
    if (same->Shapes.empty() || same->Shapes.back() != shape) same->Shapes.push_back(shape);
}

// ApplyPromptAnswers, with the hint of each refusal.
std::vector<data::TMergeRefusal> applyAnswers(draw::TBaseCanvas& label, const TPromptAnswers& answers,
                                              QStringList* hints) {
    std::vector<data::TMergeRefusal> refusals;
    // The shape's index goes into each refusal; the row is always 0.
    for (int i = 0; i < label.ShapeCount(); ++i) {
        draw::TBaseShape* shape = label.ShapeAt(i);
        auto* bound = dynamic_cast<draw::TDataBindRectShape*>(shape);
        if (!bound) continue;
        auto* b = dynamic_cast<draw::TxBarcode*>(shape);
        bool answered = false, blank = false;
        // Every refusal also marks the current barcode for blanking.
        const auto refuse = [&](const QString& item, const QString& hint, const char* reason) {
            refusals.push_back({0, i, objectName(*shape), item, QString::fromLocal8Bit(reason)});
            if (hints) *hints << hint;
            blank = true;
        };
        if (bound->DataOrigin == draw::doPrompt) {
            // Answers are found by the shape's expression; a prompted shape without an answer
            // keeps its value.
            if (const auto answer = answers.constFind(bound->DataExpression); answer != answers.constEnd()) {
                answered = true;
                try {
                    bound->SetDataValue(*answer);
                    // As in the merge: a character the symbology cannot encode leaves the
                    // component as it was, which must not print the previous value.
                    if (b && b->IsLinear()) {
                        const barcode::TValidation v =
                            barcode::ValidateBarcodeText(b->BarType, markup::ToStoredText(*answer));
                        // A bad character is thrown so that the same catch handles it as it
                        // handles a setter's failure.
                        if (v.kind == barcode::vrBadCharacter)
                            throw std::runtime_error(barcode::DescribeValidation(v));
                    }
                } catch (const std::exception& e) {
                    refuse(QStringLiteral("value"), answer.key(), e.what());
                }
            }
        }
        if (b) {
            for (const TItemRef& ref : usedItems(*b)) {
                const draw::TCustomData& item = b->*ref.item;
                if (item.Origin != draw::doPrompt) continue;
                const auto answer = answers.constFind(item.Expression);
                if (answer == answers.constEnd()) continue;
                answered = true;
                // The answer goes into a copy of the item, which is stored through the setter so
                // the barcode can refuse it.
                draw::TCustomData given = item;
                given.Value = *answer;
                try {
                    (b->*ref.store)(given);
                } catch (const std::exception& e) {
                    refuse(QString::fromLatin1(ref.name), answer.key(), e.what());
                }
            }
            // The symbol is blanked when any of its answers was refused and shown again when all
            // were accepted. A barcode with no answer keeps its blank state.
            if (answered) b->SetSymbolBlank(blank);
        }
    }
    return refusals;
}

} // namespace

// Fields come in the order their hint first appears, walking the shapes and then each barcode's
// items.
std::vector<TPromptField> PromptedFields(const draw::TBaseCanvas& label) {
    std::vector<TPromptField> fields;
    for (int i = 0; i < label.ShapeCount(); ++i) {
        const draw::TBaseShape* shape = label.ShapeAt(i);
        if (const draw::TDataBindRectShape* bound = prompted(shape))
            addField(fields, bound->DataExpression, bound->DataValue, i);
        if (const auto* b = dynamic_cast<const draw::TxBarcode*>(shape))
            for (const TItemRef& ref : usedItems(*b))
                if (const draw::TCustomData& item = b->*ref.item; item.Origin == draw::doPrompt)
                    addField(fields, item.Expression, item.Value, i);
    }
    return fields;
}

std::vector<data::TMergeRefusal> ApplyPromptAnswers(draw::TBaseCanvas& label, const TPromptAnswers& answers) {
    return applyAnswers(label, answers, nullptr);
}

// Only the presence of a key counts; an empty answer still answers its hint.
QStringList UnansweredHints(const draw::TBaseCanvas& label, const TPromptAnswers& answers) {
    QStringList missing;
    for (const TPromptField& field : PromptedFields(label))
        if (!answers.contains(field.Hint)) missing << field.Hint;
    return missing;
}

// Answer keys that match no field, in the map's key order.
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
    // A copy through the canvas stream, as the job makes its own: the design is not touched.
    draw::TBaseCanvas copy;
    // If the copy fails to load, no problem is reported.
    if (!copy.LoadCanvasText(design.CanvasStreamText())) return {};
    QStringList hints;
    const std::vector<data::TMergeRefusal> refusals = applyAnswers(copy, answers, &hints);
    if (refusals.empty()) return {};
    // Only the last refusal is reported; the hints grow alongside the refusals, so the two back()
    // entries pair up. The shape number is shown from 1.
    const data::TMergeRefusal& last = refusals.back();
    const QString& hint = hints.back();
    return QStringLiteral("The value \"%1\" given for \"%2\" is an invalid %3 for barcode %4 (%5): %6")
        .arg(answers.value(hint), hint,
             last.Item == QLatin1String("value") ? QStringLiteral("code") : last.Item)
        .arg(last.ShapeIndex + 1)
        .arg(last.Object, last.Reason);
}

bool AskPromptAnswers(draw::TBaseCanvas& design, TPromptAnswers& answers, TPromptAnswers& remembered,
                      const TAskPrompts& ask, const std::function<bool(const QString& question)>& confirm) {
    std::vector<TPromptField> fields = PromptedFields(design);
    if (fields.empty()) return true;
    // A remembered answer replaces the label's own value as the value the asker shows.
    for (TPromptField& field : fields)
        if (const auto last = remembered.constFind(field.Hint); last != remembered.constEnd())
            field.Value = *last;
    // With no asker, or when the asker declines, the result is false and `answers` is left
    // untouched.
    if (!ask || !ask(fields)) return false;
    TPromptAnswers given;
    for (const TPromptField& field : fields)
        given.insert(field.Hint, field.Value);
    // Remembered even when the check stops the job: the next attempt starts from what was typed.
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        remembered.insert(it.key(), it.value());
    const QString problem = PromptAnswersProblem(design, given);
    // A problem stops the job unless a confirm callback exists and answers yes; in that case the
    // answers are kept even though a value was refused.
    if (!problem.isEmpty() && !(confirm && confirm(problem + QStringLiteral(" Continue?")))) return false;
    answers = given;
    return true;
}

} // namespace quill::page
