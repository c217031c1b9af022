/*
 * Builds the find dialog: a labelled text field with a vertical column of Find Next and Cancel
 * beside it. Find Next only emits findNext with the field's current text and leaves the dialog
 * open, so the owner does the search and the user can press it again for the next hit; Cancel
 * rejects.
 */
#include "data/ui/FindDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quill::data {

TFM_Find::TFM_Find(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_Find"));
    setWindowTitle(tr("Find"));
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    EDT_Find = new QLineEdit(this);
    EDT_Find->setObjectName(QStringLiteral("EDT_Find"));
    label->setBuddy(EDT_Find);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    BTN_FindNext = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    BTN_FindNext->setObjectName(QStringLiteral("BTN_FindNext"));
    // As the default button, Find Next is what Enter in the text field presses.
    BTN_FindNext->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BTN_FindNext, &QPushButton::clicked, this, [this] { emit findNext(EDT_Find->text()); });

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(EDT_Find, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
}

} // namespace quill::data
