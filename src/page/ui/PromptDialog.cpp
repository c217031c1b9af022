/*
 * Builds a modal form with one line edit per prompt field, each captioned by the field's hint and
 * prefilled with its current Value. Ask runs the dialog and, only on OK, copies Answers back into
 * the fields by position, so the edits must stay in field order.
 */
#include "page/ui/PromptDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quill::page {

TFM_Prompt::TFM_Prompt(const std::vector<TPromptField>& fields, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_Prompt"));
    setWindowTitle(QStringLiteral("Prompt when printing"));
    auto* form = new QFormLayout;
    int n = 0;
    for (const TPromptField& field : fields) {
        auto* edit = new QLineEdit(field.Value);
        // The counter is incremented before use, so the first edit is "EDT_Prompt1", and the same
        // n gives "Value 1" as the accessible name of a field whose hint is empty.
        edit->setObjectName(QStringLiteral("EDT_Prompt%1").arg(++n));
        // The hint is the user's own text: shown as typed, never as markup or a mnemonic.
        auto* caption = new QLabel;
        caption->setTextFormat(Qt::PlainText);
        caption->setText(QString(field.Hint).replace(QLatin1Char('&'), QLatin1String("&&")));
        caption->setBuddy(edit);
        edit->setAccessibleName(field.Hint.isEmpty() ? QStringLiteral("Value %1").arg(n) : field.Hint);
        form->addRow(caption, edit);
        m_edits.push_back(edit);
    }
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BTN_OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // With no fields only the buttons show; otherwise the first edit gets focus with its prefilled
    // answer selected, so typing replaces it.
    if (!m_edits.empty()) {
        m_edits.front()->setFocus();
        m_edits.front()->selectAll();
    }
}

QStringList TFM_Prompt::Answers() const {
    QStringList answers;
    for (const QLineEdit* edit : m_edits)
        answers << edit->text();
    return answers;
}

bool TFM_Prompt::Ask(QWidget* parent, std::vector<TPromptField>& fields) {
    TFM_Prompt dialog(fields, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList answers = dialog.Answers();
    // Answers holds one text per field in the same order, so index i pairs each answer with the
    // field its edit was built from.
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].Value = answers[static_cast<qsizetype>(i)];
    return true;
}

} // namespace quill::page
