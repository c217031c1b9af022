/*
 * Builds the property side panel and keeps it in two-way step with the current shape of a canvas.
 * Filling runs inside guarded, which sets m_guard so every control's change handler returns early.
 * User edits go through applyEdit, which sets m_editing and wraps the shape setter in an edit
 * scope, so the canvas's ShapeChanged echo does not refill the panel. Lengths are shown as shape
 * values multiplied by m_unitFactor and divided back on the way in. Colour edits flow from the
 * picker and opacity slider to the active swatch, and from a swatch's Changed signal to the shape.
 */
#include "app/PropertyPanel.h"

#include "app/PanelWidgets.h"
#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/BasicShapes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace quill::app {

namespace {

// Shapes keep colours the Windows way, 0x00BBGGRR.
QColor colorFromShape(std::uint32_t c) {
    // The low byte is red, the next green, the third blue; the top byte is ignored. For example
    // 0x00336699 gives red 0x99, green 0x66, blue 0x33.
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                  static_cast<int>((c >> 16) & 0xff));
}
std::uint32_t colorToShape(const QColor& c) {
    // toRgb converts a colour held in another spec (HSV, HSL) so red(), green() and blue() are
    // meaningful; alpha is dropped, since opacity is stored separately as a percent.
    const QColor rgb = c.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

double rounded(double v, int decimals) {
    // Rounds to a number of decimals: rounded(1.23456, 3) scales to 1234.56, rounds to 1235 and
    // divides back to 1.235.
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// Button pictures, drawn rather than loaded so they follow the palette's text colour.
QIcon alignIcon(int mode, const QColor& ink) {
    // A 20×20 transparent pixmap with the reference line in full ink and two bars at alpha 110.
    // Mode numbers are the same ones align() passes to the canvas.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(ink, 1));
    const QColor fill(ink.red(), ink.green(), ink.blue(), 110);
    switch (mode) {
    case 0: // left edges on a line
        p.drawLine(2, 1, 2, 18);
        p.fillRect(3, 4, 12, 4, fill);
        p.fillRect(3, 11, 7, 4, fill);
        break;
    case 1: // right edges
        p.drawLine(17, 1, 17, 18);
        p.fillRect(5, 4, 12, 4, fill);
        p.fillRect(10, 11, 7, 4, fill);
        break;
    case 2: // top edges
        p.drawLine(1, 2, 18, 2);
        p.fillRect(4, 3, 4, 12, fill);
        p.fillRect(11, 3, 4, 7, fill);
        break;
    case 3: // bottom edges
        p.drawLine(1, 17, 18, 17);
        p.fillRect(4, 5, 4, 12, fill);
        p.fillRect(11, 10, 4, 7, fill);
        break;
    case 4: // centres on a vertical line
        p.drawLine(10, 1, 10, 18);
        p.fillRect(4, 4, 12, 4, fill);
        p.fillRect(7, 11, 6, 4, fill);
        break;
    default: // centres on a horizontal line
        p.drawLine(1, 10, 18, 10);
        p.fillRect(4, 4, 4, 12, fill);
        p.fillRect(11, 7, 4, 6, fill);
        break;
    }
    return QIcon(pm);
}

QIcon arrangeIcon(int mode, const QColor& ink) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor pale(ink.red(), ink.green(), ink.blue(), 60);
    const QColor strong(ink.red(), ink.green(), ink.blue(), 200);
    // Modes 0 and 2 move the shape up the stack, 1 and 3 move it down; 2 and 3 also get an end
    // bar.
    const bool front = mode == 0 || mode == 2;
    const QRect back(2, 2, 10, 10), fore(8, 8, 10, 10);
    // The moved shape is drawn strong, above or below the other.
    const QRect moved = front ? fore : back, other = front ? back : fore;
    // Each square is filled and then outlined; the outline rect is shrunk by one pixel so the
    // 1-pixel pen stays inside the 10×10 fill.
    auto draw = [&](const QRect& r, const QColor& c) {
        p.fillRect(r, c);
        p.setPen(QPen(ink, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    // Paint order sets the stacking in the picture: the shape drawn second covers the overlap.
    if (front) {
        draw(other, pale);
        draw(moved, strong);
    } else {
        draw(moved, strong);
        draw(other, pale);
    }
    if (mode >= 2) { // all the way: a bar at the end it goes to
        p.setPen(QPen(ink, 2));
        if (mode == 2)
            p.drawLine(1, 0, 19, 0);
        else
            p.drawLine(1, 19, 19, 19);
    }
    return QIcon(pm);
}

QPixmap linkPicture(const QColor& ink) {
    // A 14×40 bracket meant to span the Width and Height rows, with two overlapping rounded links
    // in the middle.
    QPixmap pm(14, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.5));
    p.drawLine(QPointF(1, 4), QPointF(7, 4));
    p.drawLine(QPointF(7, 4), QPointF(7, 13));
    p.drawLine(QPointF(1, 36), QPointF(7, 36));
    p.drawLine(QPointF(7, 36), QPointF(7, 27));
    p.drawRoundedRect(QRectF(4, 12, 6, 9), 3, 3);
    p.drawRoundedRect(QRectF(4, 19, 6, 9), 3, 3);
    return pm;
}

// The box is parented to `parent`, so Qt's object tree owns and deletes it; range and step are in
// the displayed unit.
TNumberBox* numberBox(QWidget* parent, const char* objectName, const QString& accessibleName, double min,
                      double max, double step) {
    auto* box = new TNumberBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setAccessibleName(accessibleName);
    box->setRange(min, max);
    box->setSingleStep(step);
    return box;
}

// The buddy lets the label's mnemonic move focus to the field it names.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Layout: outer layout, then a scroll area, then a body widget, then a column of four sections and
// a final stretch that keeps them at the top.
TPropertyPanel::TPropertyPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PNL_PropertyBar"));
    setAccessibleName(QStringLiteral("Properties"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Resizable so the body takes the scroll area's width; with the horizontal bar off, only
    // vertical scrolling happens.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A screen reader names what it can reach; the panel scrolls when the window is short.
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("Properties panel scroll"));
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);

    auto* color = new TPanelSection(QStringLiteral("Color"), body);
    auto* alignment = new TPanelSection(QStringLiteral("Align"), body);
    // m_sizeSection is kept as a member because SetUnit rewrites its caption, which is why it must
    // exist before the SetUnit call at the end.
    m_sizeSection = new TPanelSection(QStringLiteral("Size"), body);
    auto* style = new TPanelSection(QStringLiteral("Style"), body);
    color->setObjectName(QStringLiteral("SPNL_Color"));
    alignment->setObjectName(QStringLiteral("SPNL_Align"));
    m_sizeSection->setObjectName(QStringLiteral("SPNL_Size"));
    style->setObjectName(QStringLiteral("SPNL_Style"));
    buildColorSection(color);
    buildAlignSection(alignment);
    buildSizeSection(m_sizeSection);
    buildStyleSection(style);
    column->addWidget(color);
    column->addWidget(alignment);
    column->addWidget(m_sizeSection);
    column->addWidget(style);
    column->addStretch(1);

    // Sets the initial caption; 2.54 is also the member's default, so the factor itself does not
    // change here.
    SetUnit(2.54, QStringLiteral("cm"));
}

void TPropertyPanel::buildColorSection(TPanelSection* section) {
    QWidget* content = section->Content();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(4, 2, 4, 2);

    // The two swatches overlap: the fill swatch up and left, the border swatch down and right.
    auto* swatches = new QWidget(content);
    // 62×62 holds two 36×36 swatches at (2,2) and (24,24), which overlap by 14 pixels on each
    // axis.
    swatches->setFixedSize(62, 62);
    m_back = new TColorSwatch(swatches);
    m_back->setObjectName(QStringLiteral("CP_Back"));
    m_back->setToolTip(QStringLiteral("Border Color"));
    m_back->setAccessibleName(QStringLiteral("Border Color"));
    m_back->setGeometry(24, 24, 36, 36);
    m_fore = new TColorSwatch(swatches);
    m_fore->setObjectName(QStringLiteral("CP_Fore"));
    m_fore->setToolTip(QStringLiteral("Fill Color"));
    m_fore->setAccessibleName(QStringLiteral("Fill Color"));
    m_fore->setGeometry(2, 2, 36, 36);
    // The fill swatch starts on top and active; swatchClicked later raises whichever swatch
    // becomes active, keeping "on top" and m_active in step.
    m_fore->raise();
    m_active = m_fore;
    // Tab order follows the picture: fill first.
    QWidget::setTabOrder(m_fore, m_back);

    m_alpha = new QSlider(Qt::Vertical, content);
    m_alpha->setObjectName(QStringLiteral("TB_Alpha"));
    m_alpha->setAccessibleName(QStringLiteral("Opacity"));
    m_alpha->setToolTip(QStringLiteral("Opacity"));
    // 0 to 100 is a percent, the same scale the swatches' Opacity and the shape's alpha-percent
    // setters use.
    m_alpha->setRange(0, 100);
    m_alpha->setValue(100);
    m_alpha->setPageStep(10);
    m_alpha->setFixedHeight(96);

    m_picker = new THslPicker(content);
    m_picker->setObjectName(QStringLiteral("CL_Picker"));
    m_picker->setAccessibleName(QStringLiteral("Color picker"));
    m_picker->setFixedHeight(96);

    auto* left = new QVBoxLayout;
    left->addWidget(swatches);
    left->addStretch(1);
    row->addLayout(left);
    row->addWidget(m_alpha);
    row->addWidget(m_picker, 1);

    // Changed writes a swatch's colour and opacity to the shape; Clicked makes a swatch the one
    // the picker and slider edit; Picked only moves the picker.
    connect(m_fore, &TColorSwatch::Changed, this, &TPropertyPanel::fillSwatchChanged);
    connect(m_back, &TColorSwatch::Changed, this, &TPropertyPanel::borderSwatchChanged);
    connect(m_fore, &TColorSwatch::Clicked, this, [this] { swatchClicked(m_fore); });
    connect(m_back, &TColorSwatch::Clicked, this, [this] { swatchClicked(m_back); });
    connect(m_fore, &TColorSwatch::Picked, this, &TPropertyPanel::swatchPicked);
    connect(m_back, &TColorSwatch::Picked, this, &TPropertyPanel::swatchPicked);
    connect(m_picker, &THslPicker::ColorChanged, this, &TPropertyPanel::pickerChanged);
    connect(m_alpha, &QSlider::valueChanged, this, &TPropertyPanel::alphaChanged);
}

void TPropertyPanel::buildAlignSection(TPanelSection* section) {
    QWidget* content = section->Content();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(2);
    // The icons are drawn once, here, with the palette's text colour at build time.
    const QColor ink = palette().color(QPalette::WindowText);

    struct Button {
        const char* name;
        const char* text;
        int mode;
    };
    // The array order is the grid column order (Left, Top, Right, Bottom, then the two centres),
    // while `mode` is the value sent to align(); the two do not match. Example: the second button,
    // Align Top, sends mode 2.
    static constexpr Button kAlign[] = {
        {"BTN_ProBar_AL", "Align Left", 0},
        {"BTN_ProBar_AT", "Align Top", 2},
        {"BTN_ProBar_AR", "Align Right", 1},
        {"BTN_ProBar_AB", "Align Bottom", 3},
        {"BTN_ProBar_AHC", "Align Horizontal Center", 4},
        {"BTN_ProBar_AVC", "Align Vertical Center", 5},
    };
    static constexpr Button kArrange[] = {
        {"BTN_ProBar_Front", "Bring to Front", 0},
        {"BTN_ProBar_Back", "Send to Back", 1},
        {"BTN_ProBar_Top", "Bring to Top", 2},
        {"BTN_ProBar_Bottom", "Send to Bottom", 3},
    };
    auto make = [&](const Button& b, const QIcon& icon) {
        auto* button = new QToolButton(content);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QLatin1String(b.text));
        button->setToolTip(QLatin1String(b.text));
        button->setAccessibleName(QLatin1String(b.text));
        button->setIcon(icon);
        button->setIconSize(QSize(20, 20));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        return button;
    };

    auto* alignLabel = new QLabel(QStringLiteral("Align"), content);
    grid->addWidget(alignLabel, 0, 0, 1, 6);
    // The bound 6 is the size of kAlign; mode is captured by value so each button keeps its own.
    for (int i = 0; i < 6; ++i) {
        auto* button = make(kAlign[i], alignIcon(kAlign[i].mode, ink));
        const int mode = kAlign[i].mode;
        connect(button, &QToolButton::clicked, this, [this, mode] { align(mode); });
        grid->addWidget(button, 1, i);
    }
    auto* arrangeLabel = new QLabel(QStringLiteral("Arrange"), content);
    grid->addWidget(arrangeLabel, 2, 0, 1, 6);
    for (int i = 0; i < 4; ++i) {
        auto* button = make(kArrange[i], arrangeIcon(kArrange[i].mode, ink));
        const int mode = kArrange[i].mode;
        connect(button, &QToolButton::clicked, this, [this, mode] { arrange(mode); });
        grid->addWidget(button, 3, i);
    }
    // The empty column after the buttons takes the spare width, so the buttons stay packed at the
    // left.
    grid->setColumnStretch(6, 1);
}

void TPropertyPanel::buildSizeSection(TPanelSection* section) {
    QWidget* content = section->Content();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(3);

    // Ranges are in the displayed unit. Width and height allow 0 in the box, but widthChanged and
    // heightChanged ignore a zero.
    m_x = numberBox(content, "SEDT_ShapeX", QStringLiteral("X"), -1000, 1000, 0.1);
    m_y = numberBox(content, "SEDT_ShapeY", QStringLiteral("Y"), -1000, 1000, 0.1);
    m_width = numberBox(content, "SEDT_ShapeWid", QStringLiteral("Width"), 0, 100, 0.1);
    m_height = numberBox(content, "SEDT_ShapeHet", QStringLiteral("Height"), 0, 100, 0.1);
    m_angle = numberBox(content, "SEDT_ShapeAngle", QStringLiteral("Angle"), 0, 360, 5);
    // Corner ratio runs 0 to 0.5 in steps of 0.05 and is not scaled by the unit factor.
    m_cornerRatio = numberBox(content, "SEDT_ShapeCR", QStringLiteral("Corner ratio"), 0, 0.5, 0.05);

    m_link = new QLabel(content);
    m_link->setObjectName(QStringLiteral("IMG_WHLink"));
    m_link->setPixmap(linkPicture(palette().color(QPalette::WindowText)));
    m_link->setToolTip(QStringLiteral("The shape is rotated: width and height change together"));
    m_link->setAccessibleName(QStringLiteral("Width and height linked"));
    // The link picture is hidden until a rotated shape is shown (FillFromShape and angleChanged
    // set it).
    m_link->setVisible(false);

    m_cornerRatioLabel = label(QStringLiteral("CR"), m_cornerRatio, content);
    m_cornerRatioLabel->setObjectName(QStringLiteral("LAB_ShapeCR"));
    grid->addWidget(label(QStringLiteral("X"), m_x, content), 0, 0);
    grid->addWidget(m_x, 0, 1);
    grid->addWidget(label(QStringLiteral("Y"), m_y, content), 1, 0);
    grid->addWidget(m_y, 1, 1);
    grid->addWidget(label(QStringLiteral("Width"), m_width, content), 2, 0);
    grid->addWidget(m_width, 2, 1);
    // Spans rows 2 and 3 of column 2, beside both the Width and Height boxes.
    grid->addWidget(m_link, 2, 2, 2, 1);
    grid->addWidget(label(QStringLiteral("Height"), m_height, content), 3, 0);
    grid->addWidget(m_height, 3, 1);
    grid->addWidget(label(QStringLiteral("Angle"), m_angle, content), 4, 0);
    grid->addWidget(m_angle, 4, 1);
    grid->addWidget(m_cornerRatioLabel, 5, 0);
    grid->addWidget(m_cornerRatio, 5, 1);
    grid->setColumnStretch(1, 1);
    // The column stays 14 pixels wide, the picture's width, so the grid does not shift when the
    // link is shown or hidden.
    grid->setColumnMinimumWidth(2, 14);
    // The corner ratio row is shown only for rectangles; FillFromShape switches it.
    m_cornerRatioLabel->setVisible(false);
    m_cornerRatio->setVisible(false);

    connect(m_x, &TNumberBox::valueChanged, this, &TPropertyPanel::xChanged);
    connect(m_y, &TNumberBox::valueChanged, this, &TPropertyPanel::yChanged);
    connect(m_width, &TNumberBox::valueChanged, this, &TPropertyPanel::widthChanged);
    connect(m_height, &TNumberBox::valueChanged, this, &TPropertyPanel::heightChanged);
    connect(m_angle, &TNumberBox::valueChanged, this, &TPropertyPanel::angleChanged);
    connect(m_cornerRatio, &TNumberBox::valueChanged, this, &TPropertyPanel::cornerRatioChanged);
}

void TPropertyPanel::buildStyleSection(TPanelSection* section) {
    QWidget* content = section->Content();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(3);

    // The minimum of 0.001 keeps a border width of zero out of the box.
    m_borderWidth = numberBox(content, "SEDT_BorderWid", QStringLiteral("Border width"), 0.001, 100, 0.01);

    m_borderStyle = new TStyleComboBox(TStyleItemDelegate::skDash, content);
    m_borderStyle->setObjectName(QStringLiteral("CBX_Border"));
    m_borderStyle->setAccessibleName(QStringLiteral("Border style"));
    // The item index is the shape's PenMode, both read (FillFromShape) and written
    // (borderStyleChanged).
    m_borderStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                             QStringLiteral("DashDot"), QStringLiteral("DashDotDot")});

    m_fillStyle = new TStyleComboBox(TStyleItemDelegate::skFill, content);
    m_fillStyle->setObjectName(QStringLiteral("CBX_Fill"));
    m_fillStyle->setAccessibleName(QStringLiteral("Fill style"));
    // Index 0 is Solid and indices 1 to 53 stand for BrushMode index + 1, so BrushModes 0 and 1
    // both show as Solid. Example: BrushMode 5 shows index 4, labelled "4", and choosing index 4
    // writes BrushMode 5 back.
    m_fillStyle->addItem(QStringLiteral("Solid"));
    for (int i = 1; i <= 53; ++i)
        m_fillStyle->addItem(QString::number(i));
    m_fillStyle->setMaxVisibleItems(16);

    m_segments = new QSpinBox(content);
    m_segments->setObjectName(QStringLiteral("SEDT_SPSegments"));
    m_segments->setAccessibleName(QStringLiteral("Segments"));
    m_segments->setRange(3, 999);
    // Without keyboard tracking, valueChanged fires when the typed value is committed, not on
    // every keystroke, so typing "12" is one edit instead of two.
    m_segments->setKeyboardTracking(false);
    m_ratio = numberBox(content, "SEDT_SPRatio", QStringLiteral("Ratio"), 0, 1, 0.05);
    m_segmentsLabel = label(QStringLiteral("Segments"), m_segments, content);
    m_segmentsLabel->setObjectName(QStringLiteral("LAB_SPSegments"));
    m_ratioLabel = label(QStringLiteral("Ratio"), m_ratio, content);
    m_ratioLabel->setObjectName(QStringLiteral("LAB_SPRatio"));

    grid->addWidget(label(QStringLiteral("Border width"), m_borderWidth, content), 0, 0);
    grid->addWidget(m_borderWidth, 0, 1);
    grid->addWidget(label(QStringLiteral("Border style"), m_borderStyle, content), 1, 0);
    grid->addWidget(m_borderStyle, 1, 1);
    grid->addWidget(label(QStringLiteral("Fill style"), m_fillStyle, content), 2, 0);
    grid->addWidget(m_fillStyle, 2, 1);
    grid->addWidget(m_segmentsLabel, 3, 0);
    grid->addWidget(m_segments, 3, 1);
    grid->addWidget(m_ratioLabel, 4, 0);
    grid->addWidget(m_ratio, 4, 1);
    grid->setColumnStretch(1, 1);
    // The segment and ratio rows are hidden until a square polygon is shown.
    for (QWidget* w : {static_cast<QWidget*>(m_segments), static_cast<QWidget*>(m_segmentsLabel),
                       static_cast<QWidget*>(m_ratio), static_cast<QWidget*>(m_ratioLabel)})
        w->setVisible(false);

    connect(m_borderWidth, &TNumberBox::valueChanged, this, &TPropertyPanel::borderWidthChanged);
    connect(m_borderStyle, &QComboBox::currentIndexChanged, this, &TPropertyPanel::borderStyleChanged);
    connect(m_fillStyle, &QComboBox::currentIndexChanged, this, &TPropertyPanel::fillStyleChanged);
    connect(m_segments, &QSpinBox::valueChanged, this, &TPropertyPanel::segmentsChanged);
    connect(m_ratio, &TNumberBox::valueChanged, this, &TPropertyPanel::ratioChanged);
}

// ---- canvas and unit -------------------------------------------------------------------------

void TPropertyPanel::SetCanvas(draw::TBaseCanvas* canvas) {
    // Returning for the same canvas avoids connecting its signals twice.
    if (canvas == m_canvas) return;
    disconnect(m_selectionConnection);
    disconnect(m_shapeConnection);
    // m_canvas is a QPointer, so it reads as null once the canvas is destroyed and currentShape()
    // then returns null.
    m_canvas = canvas;
    if (!canvas) return;
    m_selectionConnection =
        connect(canvas, &draw::TBaseCanvas::SelectionChanged, this, &TPropertyPanel::selectionChanged);
    m_shapeConnection =
        connect(canvas, &draw::TBaseCanvas::ShapeChanged, this, &TPropertyPanel::shapeChanged);
    // Only a canvas that already has a current shape refills the panel now; otherwise the old
    // values stay until SelectionChanged.
    if (draw::TBaseShape* shape = canvas->CurrentShape()) FillFromShape(shape);
}

void TPropertyPanel::SetUnit(double unitFactor, const QString& unitName) {
    // A zero or negative factor is ignored and the previous one kept, but the caption still
    // changes; the numbers already shown are not converted until the next FillFromShape.
    if (unitFactor > 0) m_unitFactor = unitFactor;
    m_sizeSection->SetCaption(QStringLiteral("Size   ( ") + unitName + QStringLiteral(" )"));
}

draw::TBaseShape* TPropertyPanel::currentShape() const {
    return m_canvas ? m_canvas->CurrentShape() : nullptr;
}

void TPropertyPanel::applyEdit(const char* name, const std::function<void()>& change) {
    // The previous flag is saved and restored, not cleared, so a nested applyEdit leaves m_editing
    // set for the outer one.
    const bool wasEditing = m_editing;
    m_editing = true;
    {
        // One undo step per edit; the scope records only when the shape really changed.
        draw::TBaseShape* shape = currentShape();
        std::optional<draw::TShapeEditScope> scope;
        // Without a canvas or a shape no scope is made and change() still runs. The inner braces
        // end the scope before m_editing is restored, so whatever the scope does on destruction
        // happens while edits are still marked as the panel's own.
        if (m_canvas && shape) scope.emplace(*m_canvas, shape, name);
        change();
    }
    m_editing = wasEditing;
}

void TPropertyPanel::guarded(const std::function<void()>& fill) {
    // Restoring the saved value lets guarded calls nest without an inner one clearing the outer
    // guard.
    const bool wasGuarded = m_guard;
    m_guard = true;
    fill();
    m_guard = wasGuarded;
}

void TPropertyPanel::selectionChanged() {
    // The panel keeps the last shape it showed when nothing is current any more.
    if (draw::TBaseShape* shape = currentShape()) FillFromShape(shape);
}

void TPropertyPanel::shapeChanged(draw::TBaseShape* shape) {
    // A nudge (or a drag) moved the current shape: show where it is now. The panel's own edits
    // refresh what they need themselves.
    if (m_editing || !shape || shape != currentShape()) return;
    refreshPosition(shape, true);
}

// With `round` set, values are cut to three decimals, as FillFromShape does; shapeChanged always
// passes true.
void TPropertyPanel::refreshPosition(draw::TBaseShape* shape, bool round) {
    guarded([&] {
        const double f = m_unitFactor;
        m_x->setValue(round ? rounded(shape->VisualLeft() * f, 3) : shape->VisualLeft() * f);
        m_y->setValue(round ? rounded(shape->VisualTop() * f, 3) : shape->VisualTop() * f);
    });
}

void TPropertyPanel::FillFromShape(draw::TBaseShape* s) {
    if (!s) return;
    guarded([&] {
        const double f = m_unitFactor;
        // A non-zero angle shows the link picture.
        m_link->setVisible(s->Angle != 0);
        m_x->setValue(rounded(s->VisualLeft() * f, 3));
        m_y->setValue(rounded(s->VisualTop() * f, 3));
        m_width->setValue(rounded(s->VisualWidth() * f, 3));
        m_height->setValue(rounded(s->VisualHeight() * f, 3));
        // Barcodes turn in steps of 90 degrees, other shapes in steps of 5.
        m_angle->setSingleStep(s->Kind == draw::skBarcode ? 90 : 5);

        const bool rectangle = s->Kind == draw::skRectangle;
        m_cornerRatioLabel->setVisible(rectangle);
        m_cornerRatio->setVisible(rectangle);
        if (rectangle)
            m_cornerRatio->setValue(rounded(static_cast<draw::TRectangle*>(s)->CornerRoundRatio, 2));

        const bool polygon = s->Kind == draw::skSquarePolygon;
        for (QWidget* w : {static_cast<QWidget*>(m_segments), static_cast<QWidget*>(m_segmentsLabel),
                           static_cast<QWidget*>(m_ratio), static_cast<QWidget*>(m_ratioLabel)})
            w->setVisible(polygon);
        if (polygon) {
            auto* p = static_cast<draw::TSquarePolygon*>(s);
            m_ratio->setValue(rounded(p->Ratio, 2));
            m_segments->setValue(p->Segments);
        }

        // The back (border) swatch carries the pen and the fore (fill) swatch the brush; both are
        // set before the picker and slider copy whichever is active.
        m_back->SetColorAndOpacity(colorFromShape(s->PenColor), s->PenAlphaPercent());
        m_fore->SetColorAndOpacity(colorFromShape(s->BrushColor), s->BrushAlphaPercent());
        m_picker->SetColor(m_active->Color());
        m_alpha->setValue(m_active->Opacity());

        m_borderWidth->setValue(rounded(s->LineWidth * f, 3));
        m_borderStyle->setCurrentIndex(s->PenMode);
        // Inverse of fillStyleChanged's mapping: BrushMode 0 or 1 gives index 0, any other mode
        // gives mode − 1.
        m_fillStyle->setCurrentIndex(s->BrushMode < 2 ? 0 : s->BrushMode - 1);

        // Emitted inside the guard; the guard affects only this panel's own handlers.
        emit MorePropertiesEnabled(s->HasMoreProperties());
        m_angle->setValue(s->Angle);
    });
}

// ---- change handlers -------------------------------------------------------------------------

void TPropertyPanel::xChanged(double v) {
    // Each handler has the same shape: ignore fills and the no-shape case, then convert to shape
    // units and edit once. Example: 2.54 typed with factor 2.54 sets VisualLeft to 1.0.
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c) return;
    applyEdit("Move", [&] { c->SetVisualLeft(static_cast<float>(v / m_unitFactor)); });
}

void TPropertyPanel::yChanged(double v) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c) return;
    applyEdit("Move", [&] { c->SetVisualTop(static_cast<float>(v / m_unitFactor)); });
}

void TPropertyPanel::widthChanged(double v) {
    draw::TBaseShape* c = currentShape();
    // A zero size is ignored. After the resize, the other dimension and the position are shown
    // again from the shape because the setter may change them too (for example when the shape is
    // rotated); these refreshed values are not rounded.
    if (m_guard || !c || v == 0) return;
    applyEdit("Resize", [&] { c->SetVisualWidth(static_cast<float>(v / m_unitFactor)); });
    guarded([&] {
        m_height->setValue(c->VisualHeight() * m_unitFactor);
        m_x->setValue(c->VisualLeft() * m_unitFactor);
        m_y->setValue(c->VisualTop() * m_unitFactor);
    });
}

void TPropertyPanel::heightChanged(double v) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c || v == 0) return;
    applyEdit("Resize", [&] { c->SetVisualHeight(static_cast<float>(v / m_unitFactor)); });
    guarded([&] {
        m_width->setValue(c->VisualWidth() * m_unitFactor);
        m_x->setValue(c->VisualLeft() * m_unitFactor);
        m_y->setValue(c->VisualTop() * m_unitFactor);
    });
}

void TPropertyPanel::angleChanged(double v) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c) return;
    // lround turns the box's value into a whole angle, halves away from zero: 92.5 becomes 93.
    applyEdit("Rotate", [&] { c->SetAngle(static_cast<int>(std::lround(v))); });
    // Read back after the edit, so the link follows the angle the shape actually holds.
    m_link->setVisible(c->Angle != 0);
}

void TPropertyPanel::cornerRatioChanged(double v) {
    draw::TBaseShape* c = currentShape();
    // The kind check makes the static_cast below valid; the control is hidden for other kinds, but
    // this also covers a shape that changed kind since the last fill.
    if (m_guard || !c || c->Kind != draw::skRectangle) return;
    auto* r = static_cast<draw::TRectangle*>(c);
    applyEdit("Corner ratio", [&] { r->SetCornerRoundRatio(static_cast<float>(v)); });
}

void TPropertyPanel::segmentsChanged(int v) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c || c->Kind != draw::skSquarePolygon) return;
    auto* p = static_cast<draw::TSquarePolygon*>(c);
    applyEdit("Segments", [&] { p->SetSegments(v); });
}

void TPropertyPanel::ratioChanged(double v) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c || c->Kind != draw::skSquarePolygon) return;
    auto* p = static_cast<draw::TSquarePolygon*>(c);
    applyEdit("Ratio", [&] { p->SetRatio(static_cast<float>(v)); });
}

void TPropertyPanel::fillSwatchChanged() {
    draw::TBaseShape* c = currentShape();
    // Both colour and opacity are written inside one applyEdit, so a swatch change is a single
    // undo step.
    if (m_guard || !c) return;
    applyEdit("Fill color", [&] {
        c->SetBrushColor(colorToShape(m_fore->Color()));
        c->SetBrushAlphaPercent(m_fore->Opacity());
    });
}

void TPropertyPanel::borderSwatchChanged() {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c) return;
    // Same as the fill swatch, for the pen: one step for colour and opacity together.
    applyEdit("Border color", [&] {
        c->SetPenColor(colorToShape(m_back->Color()));
        c->SetPenAlphaPercent(m_back->Opacity());
    });
}

void TPropertyPanel::borderWidthChanged(double v) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c) return;
    // Border width is a length, so it is divided by the unit factor like the size values.
    applyEdit("Border width", [&] { c->SetLineWidth(static_cast<float>(v / m_unitFactor)); });
}

void TPropertyPanel::borderStyleChanged(int index) {
    draw::TBaseShape* c = currentShape();
    // Index −1 means the combo has no current item and is ignored.
    if (m_guard || !c || index < 0) return;
    applyEdit("Border style", [&] { c->SetPenMode(static_cast<std::uint8_t>(index)); });
}

void TPropertyPanel::fillStyleChanged(int index) {
    draw::TBaseShape* c = currentShape();
    if (m_guard || !c || index < 0) return;
    // Index 0 writes BrushMode 0, and index n writes n + 1; BrushMode 1 is never written from
    // here.
    applyEdit("Fill style", [&] { c->SetBrushMode(static_cast<std::uint8_t>(index == 0 ? 0 : index + 1)); });
}

// ---- colour editing --------------------------------------------------------------------------

void TPropertyPanel::swatchClicked(TColorSwatch* swatch) {
    // Raising keeps the active swatch drawn on top, matching what the picker and slider now edit.
    if (swatch != m_active) {
        swatch->raise();
        m_active = swatch;
    }
    // Guarded so moving the picker and slider to the swatch's values does not write those values
    // back into the swatch.
    guarded([&] {
        m_picker->SetColor(swatch->Color());
        m_alpha->setValue(swatch->Opacity());
    });
}

void TPropertyPanel::swatchPicked(const QColor& color) {
    // Only the picker follows the picked colour; the guard keeps pickerChanged from passing it
    // back to the active swatch.
    guarded([&] { m_picker->SetColor(color); });
}

void TPropertyPanel::pickerChanged(const QColor& color) {
    // The shape setters run from the swatch's Changed handlers, not here.
    if (m_guard) return;
    m_active->SetColor(color);
}

void TPropertyPanel::alphaChanged(int value) {
    if (m_guard) return;
    m_active->SetOpacity(value);
}

void TPropertyPanel::align(int mode) {
    // Alignment needs at least two selected shapes; with one or none the button does nothing.
    if (m_canvas && m_canvas->SelectedCount() > 1) m_canvas->AlignSelection(mode);
}

void TPropertyPanel::arrange(int mode) {
    // Stacking needs at least two shapes on the canvas; it acts on the current shape, not the
    // selection.
    if (m_canvas && m_canvas->ShapeCount() > 1) m_canvas->ArrangeCurrent(mode);
}

} // namespace quill::app
