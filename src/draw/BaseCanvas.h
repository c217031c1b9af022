#pragma once
// The label model that shapes live in: what every shape needs of its canvas (view mapping,
// printing state, the frame, the modified flag, selection and repaint requests) and the
// shape list in stacking order (index 0 at the bottom).

#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <memory>
#include <vector>

namespace quill::draw {

class TBaseShape;

class TBaseCanvas : public QObject {
    Q_OBJECT
public:
    explicit TBaseCanvas(QObject* parent = nullptr);
    ~TBaseCanvas() override;

    // A label point p is shown at screen inches p * ViewScale - Origin.
    float ViewScale = 1.0f;
    QPointF Origin;
    int PixelsPerInch = 96;
    // While printing, shapes clip to the frame region and draw no handles.
    bool Printing = false;
    QPainterPath FrameRegion; // label inches
    float FrameWidth = 0;
    float FrameHeight = 0;

    bool Modified() const { return m_modified; }
    // The one place the flag changes; emits ModifiedChanged when it flips.
    void SetModified(bool modified);

    virtual void DeselectAll();
    // Asks whoever shows the canvas to repaint the label.
    void Repaint() { emit RepaintRequested(); }

    int ShapeCount() const { return static_cast<int>(m_shapes.size()); }
    TBaseShape* ShapeAt(int index) const;
    // Appends at the top of the stacking order and gives the shape its ListIndex.
    TBaseShape* AppendShape(std::unique_ptr<TBaseShape> shape);
    // Takes a shape out of the list (after ReleaseResources), for delete, cut and clear.
    std::unique_ptr<TBaseShape> TakeShape(int index);

signals:
    void ModifiedChanged(bool modified);
    void RepaintRequested();

protected:
    std::vector<std::unique_ptr<TBaseShape>> m_shapes;

private:
    bool m_modified = false;
};

} // namespace quill::draw
