#pragma once
// The datasheet's find dialog: a text and "Find Next", searching down, ignoring case, matching
// part of a cell. It stays open beside the datasheet while the user steps through the hits.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quill::data {

class TFM_Find : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Find(QWidget* parent = nullptr);

    QLineEdit* EDT_Find;
    QPushButton* BTN_FindNext;

signals:
    void findNext(const QString& text);
};

} // namespace quill::data
