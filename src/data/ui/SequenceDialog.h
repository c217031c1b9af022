#pragma once
// "Generate Sequence": prefix, number range, suffix, repeat and step; on OK the list of values
// waits in Result() for the datasheet's "Fill sequence data ..." command.

#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class QSpinBox;

namespace quill::data {

class TFM_Sdata : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Sdata(QWidget* parent = nullptr);

    // The values of the last OK.
    const QStringList& Result() const { return m_result; }

    // How warnings and errors reach the user; message boxes unless replaced.
    std::function<void(const QString&)> Warn;
    std::function<void(const QString&)> ShowError;

    void accept() override;

    QLineEdit* Edt_Head;
    QLineEdit* Edt_Begin;
    QLineEdit* Edt_End;
    QLineEdit* Edt_Foot;
    QSpinBox* RPT;
    QSpinBox* SEdt_Step;

private:
    void checkNumeric(const QString& text);

    QStringList m_result;
};

} // namespace quill::data
