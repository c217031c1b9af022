#include "app/PropertyPanel.h"

namespace quill::app {

TPropertyPanel::TPropertyPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PNL_PropertyBar"));
    setAccessibleName(QStringLiteral("Properties"));
}

void TPropertyPanel::SetCanvas(draw::TBaseCanvas*) {}
void TPropertyPanel::SetUnit(double, const QString&) {}
void TPropertyPanel::FillFromShape(draw::TBaseShape*) {}

} // namespace quill::app
