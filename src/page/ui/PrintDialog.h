#pragma once
// The print dialog ("Print ..."), shared by the Print and Preview commands: printer, range,
// copies, and the slot of a partly used first sheet. Its choices go into the page info whenever
// it closes, whatever the result.

#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quill::project {
class TProjectDocument;
}

namespace quill::page {

class TFM_Print : public QDialog {
    Q_OBJECT
public:
    // Dialog results.
    static constexpr int kResultGo = 1;
    static constexpr int kResultPageSetup = 3;
    static constexpr int kResultClose = -1;

    explicit TFM_Print(QWidget* parent = nullptr);

    // Prepares the dialog for printing or for preview, shows it modally and returns its result
    // (kResultGo, kResultPageSetup, kResultClose); the choices are in the page info by then.
    int RunFor(project::TProjectDocument& doc, bool preview);
    // Prepares without showing (RunFor's first half; the tests drive the controls after it).
    void Prepare(project::TProjectDocument& doc, bool preview);

    // Slot of the first sheet where the first label goes, from 1.
    int StartSlot() const;

    // "&Help": shown with the topic "print.htm".
    std::function<void(const QString& topic)> ShowHelp;

    void done(int result) override;
    void reject() override { done(kResultClose); }

private:
    void storeChoices();
    void updateRangeControls();
    void updateBarNote();

    project::TProjectDocument* m_doc = nullptr;
    QComboBox* m_printers;
    QButtonGroup* m_range;
    QRadioButton* m_quantityChoice;
    QRadioButton* m_allChoice;
    QRadioButton* m_pagesChoice;
    QRadioButton* m_rowsChoice;
    QSpinBox* m_quantity;
    QSpinBox* m_pageFrom;
    QSpinBox* m_pageTo;
    QSpinBox* m_rowFrom;
    QSpinBox* m_rowTo;
    QLabel* m_pageCount;
    QSpinBox* m_copies;
    QSpinBox* m_startSlot;
    QLabel* m_barNote;
    QPushButton* m_print;
    bool m_bound = false;
};

} // namespace quill::page
