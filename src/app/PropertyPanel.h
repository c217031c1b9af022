#pragma once
// Stand-in for the property panel until the real one lands; same interface.

#include <QWidget>

namespace quill::draw {
class TBaseCanvas;
class TBaseShape;
} // namespace quill::draw

namespace quill::app {

class TPropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyPanel(QWidget* parent = nullptr);
    void SetCanvas(draw::TBaseCanvas* canvas);
    void SetUnit(double unitFactor, const QString& unitName);
    void FillFromShape(draw::TBaseShape* shape);

signals:
    void MorePropertiesEnabled(bool enabled);
};

} // namespace quill::app
