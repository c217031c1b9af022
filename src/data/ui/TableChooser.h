#pragma once
// "Select Tabel from Access Database": one table of an Access file for the datasheet's import.

#include <QDialog>
#include <QStringList>

class QComboBox;

namespace quill::data {

class TFM_GetTable : public QDialog {
    Q_OBJECT
public:
    explicit TFM_GetTable(QWidget* parent = nullptr);

    // Fills the list and selects its first entry.
    void SetTables(const QStringList& tables);
    QString SelectedTable() const;

    QComboBox* CBX_Table;
};

} // namespace quill::data
