#include "app/HelpWindow.h"

#include <QMessageBox>

namespace quill::app {

void ShowHelpTopic(QWidget* parent, const QString& topic) {
    QMessageBox::information(parent, QStringLiteral("Help"), topic);
}

} // namespace quill::app
