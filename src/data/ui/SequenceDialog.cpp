/*
 * Builds the Generate Sequence dialog and turns its fields into a TSequenceRequest. While the user
 * types, the From and To texts are checked for non-numeric characters and each is reported through
 * Warn. On OK, accept hands the request to GenerateSequence and keeps the list for Result(); the
 * dialog closes only when generation succeeded.
 */
#include "data/ui/SequenceDialog.h"

#include "data/Sequence.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quill::data {

namespace {

QSpinBox* countBox(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Repeat and Step both start at 1 and accept 1 to 999, so neither can be zero or negative.
    box->setRange(1, 999);
    box->setValue(1);
    return box;
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

TFM_Sdata::TFM_Sdata(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_Sdata"));
    setWindowTitle(tr("Generate Sequence"));
    Edt_Head = edit(this, "Edt_Head");
    Edt_Begin = edit(this, "Edt_Begin");
    Edt_End = edit(this, "Edt_End");
    Edt_Foot = edit(this, "Edt_Foot");
    RPT = countBox(this, "RPT");
    SEdt_Step = countBox(this, "SEdt_Step");

    auto* form = new QFormLayout;
    form->addRow(tr("Prefix:"), Edt_Head);
    form->addRow(tr("From:"), Edt_Begin);
    form->addRow(tr("To:"), Edt_End);
    form->addRow(tr("Suffix:"), Edt_Foot);
    form->addRow(tr("Repeat :"), RPT);
    form->addRow(tr("Step :"), SEdt_Step);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BTN_OK"));
    ok->setDefault(true);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // These are only defaults; a caller may replace Warn and ShowError before the dialog is shown,
    // for instance to avoid message boxes.
    Warn = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };

    // "From:" is checked again whenever the texts around it change, "To:" when it changes itself.
    const auto checkFrom = [this] { checkNumeric(Edt_Begin->text()); };
    connect(Edt_Begin, &QLineEdit::textChanged, this, checkFrom);
    connect(Edt_Head, &QLineEdit::textChanged, this, checkFrom);
    connect(Edt_Foot, &QLineEdit::textChanged, this, checkFrom);
    connect(Edt_End, &QLineEdit::textChanged, this, [this] { checkNumeric(Edt_End->text()); });
}

void TFM_Sdata::checkNumeric(const QString& text) {
    // One warning per character that NonNumericCharacterCount reports; a count of zero or less
    // shows none.
    for (int i = NonNumericCharacterCount(text); i > 0; --i)
        Warn(tr(kValueMustBeNumeric));
}

void TFM_Sdata::accept() {
    TSequenceRequest request;
    request.Prefix = Edt_Head->text();
    request.From = Edt_Begin->text();
    request.To = Edt_End->text();
    request.Suffix = Edt_Foot->text();
    request.Repeat = RPT->value();
    request.Step = SEdt_Step->value();
    try {
        // When GenerateSequence throws, Result() is left empty and the exception's message goes
        // through ShowError.
        m_result = GenerateSequence(request);
    } catch (const std::exception& e) {
        m_result.clear();
        ShowError(QString::fromUtf8(e.what()));
        return; // the dialog stays open
    }
    // Reached only with a generated list, which Result() then holds.
    QDialog::accept();
}

} // namespace quill::data
