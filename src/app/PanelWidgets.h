#pragma once
// The small controls the property panel is made of: a colour swatch with opacity, the
// hue-saturation-luminance picker, a number box in the general number format, a collapsible
// section and the two owner-drawn style lists.

#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QStyledItemDelegate>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace quill::app {

// One colour with an opacity of 0..100 percent, painted over a chequer board so the opacity shows.
// Every change of colour or opacity, by code or by the user, reports Changed (the owner's guard
// decides whether it reaches a shape).
class TColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    int Opacity() const { return m_opacity; }
    void SetColor(const QColor& color);
    void SetOpacity(int percent);
    void SetColorAndOpacity(const QColor& color, int percent);
    // Opens the colour dialog; on OK the swatch takes the chosen colour and reports Picked.
    void ChooseColor();

    QSize sizeHint() const override { return {34, 34}; }

signals:
    void Changed();
    void Clicked();
    // The user chose a colour in the colour dialog.
    void Picked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateAccessibleDescription();

    QColor m_color = Qt::white;
    int m_opacity = 100;
};

// A hue-saturation area (hue across, saturation upwards) with a luminance bar at its right. The
// user's picks report ColorChanged; SetColor does not.
class THslPicker : public QWidget {
    Q_OBJECT
public:
    explicit THslPicker(QWidget* parent = nullptr);

    QColor Color() const;
    void SetColor(const QColor& color);
    int Hue() const { return m_hue; }
    int Saturation() const { return m_saturation; }
    int Luminance() const { return m_luminance; }

    // The hint of a point of the widget ("H: .. S: .." and the hex value over the area,
    // "Luminance: .." over the bar); empty elsewhere.
    QString HintAt(const QPoint& point) const;

    QSize sizeHint() const override { return {200, 110}; }

signals:
    void ColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect areaRect() const;
    QRect barRect() const;
    void pickAt(const QPoint& point, bool fromBar);
    void setHsl(int h, int s, int l, bool notify);

    int m_hue = 0;          // 0..359
    int m_saturation = 0;   // 0..255
    int m_luminance = 255;  // 0..255
    bool m_dragBar = false; // the press that started the drag was on the bar
    QImage m_area;          // the hue-saturation area at the current size, full saturation luminance
};

// A number box that shows its value in the general number format with up to nine significant
// digits, reads "." as the decimal separator and reports a value when the user is done typing
// (Enter, leaving the box) or steps it.
class TNumberBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TNumberBox(QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// A section with a caption button that folds its content away and back.
class TPanelSection : public QWidget {
    Q_OBJECT
public:
    TPanelSection(const QString& caption, QWidget* parent = nullptr);

    QWidget* Content() const { return m_content; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Expanded() const;
    void SetExpanded(bool expanded);

private:
    QToolButton* m_header;
    QWidget* m_content;
};

// Items of the two style lists, each on white: the item's text, then a sample of the dash style
// (border list) or of the fill (fill list).
class TStyleItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum TKind { skDash, skFill };
    TStyleItemDelegate(TKind kind, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Draws item `row` with `text` into `rect` (the list and the closed box share it).
    void PaintItem(QPainter* painter, const QRect& rect, int row, const QString& text,
                   const QFont& font) const;

private:
    TKind m_kind;
};

// A drop-down list whose closed box shows the current item the way its list draws it.
class TStyleComboBox : public QComboBox {
    Q_OBJECT
public:
    TStyleComboBox(TStyleItemDelegate::TKind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TStyleItemDelegate* m_delegate;
};

} // namespace quill::app
