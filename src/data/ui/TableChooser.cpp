/*
 * A modal chooser of one table name: the caller fills the combo box with SetTables, runs the
 * dialog, and after OK reads the name back with SelectedTable; the OK and Cancel buttons only
 * close it through accept or reject.
 */
#include "data/ui/TableChooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quill::data {

TFM_GetTable::TFM_GetTable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_GetTable"));
    setWindowTitle(tr("Select Tabel from Access Database"));
    auto* label = new QLabel(tr("Please Select a Table to Import:"), this);
    CBX_Table = new QComboBox(this);
    CBX_Table->setObjectName(QStringLiteral("CBX_Table"));
    CBX_Table->setMinimumWidth(240);
    label->setBuddy(CBX_Table);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BTN_OK"));
    // Being the default button, OK is what Enter triggers while the combo box has focus.
    ok->setDefault(true);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(CBX_Table);
    layout->addWidget(buttons);
}

void TFM_GetTable::SetTables(const QStringList& tables) {
    CBX_Table->clear();
    CBX_Table->addItems(tables);
    // An empty list leaves no entry current, so SelectedTable then returns an empty string rather
    // than a name from an earlier fill.
    CBX_Table->setCurrentIndex(tables.isEmpty() ? -1 : 0);
}

QString TFM_GetTable::SelectedTable() const {
    return CBX_Table->currentText();
}

} // namespace quill::data
