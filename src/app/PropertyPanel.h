#pragma once
// The side panel of the main window: the current shape's colours and opacity, alignment and
// stacking buttons, position, size and angle in the design unit, and line and fill style. It
// follows its canvas (a click makes a shape current and fills the panel; a nudge refreshes the
// position) and writes every edit straight back through the shape's setters.

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace quill::draw {
class TBaseCanvas;
class TBaseShape;
} // namespace quill::draw

namespace quill::app {

class TColorSwatch;
class THslPicker;
class TNumberBox;
class TPanelSection;

class TPropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyPanel(QWidget* parent = nullptr);

    // The canvas whose current shape the panel edits; may be called again with a new canvas (New,
    // Open). The panel keeps what it shows until the new canvas reports a current shape.
    void SetCanvas(draw::TBaseCanvas* canvas);
    draw::TBaseCanvas* Canvas() const { return m_canvas; }
    // Inches to design unit multiplier and the unit's name; the size section's caption names it.
    void SetUnit(double unitFactor, const QString& unitName);
    double UnitFactor() const { return m_unitFactor; }
    // Shows the shape's values; no setter of the shape runs while the panel fills itself.
    void FillFromShape(draw::TBaseShape* shape);

signals:
    // Whether the shape just shown has an object properties dialog.
    void MorePropertiesEnabled(bool enabled);

private:
    void buildColorSection(TPanelSection* section);
    void buildAlignSection(TPanelSection* section);
    void buildSizeSection(TPanelSection* section);
    void buildStyleSection(TPanelSection* section);

    // The canvas's current shape, or null when there is none (or no canvas).
    draw::TBaseShape* currentShape() const;
    // The one road of every edit the panel makes to a shape.
    void applyEdit(const char* name, const std::function<void()>& change);
    // Runs `fill` with the guard set, so the change handlers ignore what it does to the controls.
    void guarded(const std::function<void()>& fill);
    void refreshPosition(draw::TBaseShape* shape, bool rounded);

    void selectionChanged();
    void shapeChanged(draw::TBaseShape* shape);

    // Change handlers.
    void xChanged(double v);
    void yChanged(double v);
    void widthChanged(double v);
    void heightChanged(double v);
    void angleChanged(double v);
    void cornerRatioChanged(double v);
    void segmentsChanged(int v);
    void ratioChanged(double v);
    void fillSwatchChanged();
    void borderSwatchChanged();
    void borderWidthChanged(double v);
    void borderStyleChanged(int index);
    void fillStyleChanged(int index);
    // Colour editing.
    void swatchClicked(TColorSwatch* swatch);
    void swatchPicked(const QColor& color);
    void pickerChanged(const QColor& color);
    void alphaChanged(int value);
    void align(int mode);
    void arrange(int mode);

    QPointer<draw::TBaseCanvas> m_canvas;
    QMetaObject::Connection m_selectionConnection;
    QMetaObject::Connection m_shapeConnection;
    double m_unitFactor = 2.54;
    bool m_guard = false;   // set while the panel fills its controls
    bool m_editing = false; // set while an edit of the panel runs, so its echoes are not refills

    TPanelSection* m_sizeSection = nullptr;
    TColorSwatch* m_fore = nullptr;
    TColorSwatch* m_back = nullptr;
    TColorSwatch* m_active = nullptr;
    QSlider* m_alpha = nullptr;
    THslPicker* m_picker = nullptr;
    TNumberBox* m_x = nullptr;
    TNumberBox* m_y = nullptr;
    TNumberBox* m_width = nullptr;
    TNumberBox* m_height = nullptr;
    TNumberBox* m_angle = nullptr;
    TNumberBox* m_cornerRatio = nullptr;
    QLabel* m_cornerRatioLabel = nullptr;
    QLabel* m_link = nullptr;
    TNumberBox* m_borderWidth = nullptr;
    QComboBox* m_borderStyle = nullptr;
    QComboBox* m_fillStyle = nullptr;
    QSpinBox* m_segments = nullptr;
    QLabel* m_segmentsLabel = nullptr;
    TNumberBox* m_ratio = nullptr;
    QLabel* m_ratioLabel = nullptr;
};

} // namespace quill::app
