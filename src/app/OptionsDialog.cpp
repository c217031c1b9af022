#include "app/OptionsDialog.h"

namespace quill::app {

TFM_Options::TFM_Options(const page::TTemplateFile*, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_Options"));
    setWindowTitle(QStringLiteral("Options"));
}

bool TFM_Options::Execute(TOptionValues&) {
    return exec() == QDialog::Accepted;
}

} // namespace quill::app
