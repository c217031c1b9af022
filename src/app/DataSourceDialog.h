#pragma once
// Where one of a barcode's secondary values (the add-on, the MaxiCode carrier fields) comes from:
// a fixed text, a datasheet column or a date/time function. Edits a record in place on OK only.

#include "draw/DataBoundShapes.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quill::data {
class TDatasheet;
}

namespace quill::app {

// The hint words a new prompt starts with, and the refusal of a prompt without any: the hint is
// the question asked when printing and the name a batch run answers it by.
inline const QString kDefaultHint = QStringLiteral("Words that be showed when inputing");
inline const QString kEmptyHint = QStringLiteral("Hint words can not be empty!");

class TFM_DataSourceWzd : public QDialog {
    Q_OBJECT
public:
    explicit TFM_DataSourceWzd(QWidget* parent = nullptr);

    // Fills the dialog from `record` and remembers it; OK writes into it. Run exec() afterwards.
    void Open(draw::TCustomData& record, data::TDatasheet* sheet);

    // Shows the datasheet window modally; the dialog refills its column list afterwards.
    std::function<void()> OpenDatasheet;
    std::function<void(const QString& topic)> ShowHelp;
    std::function<void(const QString& message)> ShowError;

    int Origin() const { return m_origin; }

private:
    void RBTN_ConstDataClick(int origin);
    void BTN_DatasheetClick();
    void refillColumns();
    void accept() override;

    draw::TCustomData* m_record = nullptr;
    data::TDatasheet* m_sheet = nullptr;
    int m_origin = 0;

    QButtonGroup* m_radios;
    QRadioButton* RBTN_ConstData;
    QRadioButton* RBTN_DataField;
    QRadioButton* RBTN_DateData;
    QRadioButton* RBTN_PromptData;
    QPlainTextEdit* EDT_ConstData;
    QComboBox* CBX_DataField;
    QPushButton* BTN_Datasheet;
    QComboBox* CBX_DateData;
    QGroupBox* BLV_Prompt;
    QLabel* LAB_Hint;
    QLineEdit* EDT_Hint;
    QCheckBox* CKBX_SavePromptData;
};

} // namespace quill::app
