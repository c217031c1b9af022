#pragma once
// The question put before a job whose label has prompted objects: one line per distinct hint,
// the hint words as its caption, prefilled with the last answer.

#include "page/Prompts.h"

#include <QDialog>
#include <vector>

class QLineEdit;

namespace quill::page {

class TFM_Prompt : public QDialog {
    Q_OBJECT
public:
    // One line edit per field, named "EDT_Prompt1", "EDT_Prompt2", ... in the order given.
    explicit TFM_Prompt(const std::vector<TPromptField>& fields, QWidget* parent = nullptr);

    // The texts of the line edits, in the order of the fields.
    QStringList Answers() const;

    // Runs the dialog modally on `fields`; on OK each field's Value becomes its answer.
    static bool Ask(QWidget* parent, std::vector<TPromptField>& fields);

private:
    std::vector<QLineEdit*> m_edits;
};

} // namespace quill::page
