#pragma once
// Stand-in for the help window until the real one lands; same interface.

#include <QString>

class QWidget;

namespace quill::app {

void ShowHelpTopic(QWidget* parent, const QString& topic);

} // namespace quill::app
