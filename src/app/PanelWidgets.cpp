/*
 * Supplies the small custom widgets of the property panel: a colour swatch with a separate
 * opacity, a hue–saturation–luminance picker, a number spin box tied to the C locale, a
 * collapsible section, and a delegate and combo box that draw line-dash and hatch samples. The
 * swatch and the picker both install one accessibility factory when the first of them is built, so
 * screen readers get a role for each. Both colour widgets keep their state in plain fields and
 * report through signals. The swatch signals every change and the colour dialog's result, while
 * the picker signals only changes made by mouse or keyboard. The style combo box paints its
 * current item with the same PaintItem routine its popup delegate uses, so the closed box and the
 * list look alike.
 */
#include "app/PanelWidgets.h"

#include "draw/DrawSurface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace quill::app {

namespace {

// For example pure red gives "FF0000": name returns "#ff0000", mid(1) drops the '#', and the rest
// is upper-cased.
QString hexOf(const QColor& c) {
    return c.name(QColor::HexRgb).mid(1).toUpper();
}

// A checker of 5-pixel cells in white and light grey, drawn behind a translucent colour so that
// its opacity can be seen; the clip keeps the cells at the right and bottom edges inside r.
void paintChequer(QPainter& p, const QRect& r) {
    const int cell = 5;
    p.save();
    p.setClipRect(r);
    p.fillRect(r, Qt::white);
    for (int y = r.top(); y <= r.bottom(); y += cell)
        for (int x = r.left(); x <= r.right(); x += cell)
            if (((x - r.left()) / cell + (y - r.top()) / cell) % 2 == 1)
                p.fillRect(QRect(x, y, cell, cell), QColor(0xcc, 0xcc, 0xcc));
    p.restore();
}

// Screen readers learn what the two drawn controls are: a swatch acts as a button, the picker as
// a colour chooser.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    // Qt asks the factory about every object; returning null for non-widgets and other classes
    // leaves them with Qt's default interfaces.
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Compared against the full meta-object class name, namespace included, so renaming the class
    // or namespace drops the role without any error.
    if (className == QLatin1String("quill::app::TColorSwatch"))
        return new QAccessibleWidget(widget, QAccessible::Button);
    if (className == QLatin1String("quill::app::THslPicker"))
        return new QAccessibleWidget(widget, QAccessible::ColorChooser);
    return nullptr;
}

void installAccessibleFactory() {
    // The static local is initialised once, even with several threads, so the factory is installed
    // once however many swatches and pickers are made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

} // namespace

// ---- colour swatch ---------------------------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    updateAccessibleDescription();
}

void TColorSwatch::SetColor(const QColor& color) {
    SetColorAndOpacity(color, m_opacity);
}

void TColorSwatch::SetOpacity(int percent) {
    SetColorAndOpacity(m_color, percent);
}

void TColorSwatch::SetColorAndOpacity(const QColor& color, int percent) {
    // An invalid colour becomes white, and alpha is forced to 255 because transparency lives only
    // in m_opacity, clamped to 0..100.
    m_color = color.isValid() ? color.toRgb() : QColor(Qt::white);
    m_color.setAlpha(255);
    m_opacity = std::clamp(percent, 0, 100);
    updateAccessibleDescription();
    update();
    // Emitted on every call, including programmatic ones and calls that change nothing.
    emit Changed();
}

void TColorSwatch::ChooseColor() {
    const QColor chosen = QColorDialog::getColor(m_color, this, toolTip());
    // Cancel returns an invalid colour, which leaves the colour unchanged and emits nothing; a
    // chosen colour keeps the current opacity and emits Changed before Picked.
    if (!chosen.isValid()) return;
    SetColor(chosen);
    emit Picked(m_color);
}

void TColorSwatch::updateAccessibleDescription() {
    setAccessibleDescription(QStringLiteral("#%1, opacity %2%").arg(hexOf(m_color)).arg(m_opacity));
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Shrunk by one pixel because drawRect with a 1-pixel pen covers one pixel past the
    // rectangle's right and bottom edges; this keeps the frame inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    paintChequer(p, r);
    QColor c = m_color;
    // Maps percent to alpha: 50% gives qRound(127.5) = 128, and 100% gives 255.
    c.setAlpha(qRound(m_opacity * 2.55));
    p.fillRect(r, c);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(r);
    p.setPen(QPen(Qt::white, 1));
    // A black outer frame and a white inner frame keep the edge visible on any colour.
    p.drawRect(r.adjusted(1, 1, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }
}

// A single click only signals; the colour dialog opens on a double click or on Enter.
void TColorSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Clicked();
}

void TColorSwatch::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ChooseColor();
}

void TColorSwatch::keyPressEvent(QKeyEvent* event) {
    // Space acts like a click, and Return or Enter acts like a click followed by a double click.
    switch (event->key()) {
    case Qt::Key_Space:
        emit Clicked();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit Clicked();
        ChooseColor();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---- hue-saturation-luminance picker ---------------------------------------------------------

namespace {
// Width of the luminance bar and the gap before it, in pixels; the hue–saturation area gets the
// width minus 22.
constexpr int kBarWidth = 14;
constexpr int kBarGap = 8;
} // namespace

THslPicker::THslPicker(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(120, 80);
    setCursor(Qt::CrossCursor);
}

QColor THslPicker::Color() const {
    return QColor::fromHsl(m_hue, m_saturation, m_luminance);
}

void THslPicker::SetColor(const QColor& color) {
    int h = 0, s = 0, l = 0;
    color.toHsl().getHsl(&h, &s, &l);
    // Greys have no hue; keep the one shown so the marker does not jump.
    setHsl(h < 0 ? m_hue : h, s, l, false);
}

void THslPicker::setHsl(int h, int s, int l, bool notify) {
    // Hue wraps, so keyboard steps past either end go round (-1 becomes 359, 365 becomes 5);
    // saturation and luminance are clamped instead.
    h = ((h % 360) + 360) % 360;
    s = std::clamp(s, 0, 255);
    l = std::clamp(l, 0, 255);
    // An unchanged colour causes no repaint and no signal, which stops loops when a listener calls
    // SetColor with the colour it just received.
    if (h == m_hue && s == m_saturation && l == m_luminance) return;
    m_hue = h;
    m_saturation = s;
    m_luminance = l;
    setAccessibleDescription(QStringLiteral("Hue %1, saturation %2, luminance %3, #%4")
                                 .arg(m_hue)
                                 .arg(m_saturation)
                                 .arg(m_luminance)
                                 .arg(hexOf(Color())));
    update();
    if (notify) emit ColorChanged(Color());
}

QRect THslPicker::areaRect() const {
    // At least one pixel wide, so the cached image and the mappings never have a zero width.
    return {0, 0, std::max(1, width() - kBarWidth - kBarGap), height()};
}

QRect THslPicker::barRect() const {
    return {width() - kBarWidth, 0, kBarWidth, height()};
}

void THslPicker::resizeEvent(QResizeEvent*) {
    // Drops the cached image so that paintEvent rebuilds it at the new size.
    m_area = QImage();
}

QString THslPicker::HintAt(const QPoint& point) const {
    const QRect a = areaRect(), b = barRect();
    if (a.contains(point)) {
        // Uses the same mapping as pickAt, with luminance taken from the current colour: with an
        // area 101 pixels wide, x = 50 gives hue 50*359/100 = 179, and the top row gives
        // saturation 255.
        const int h = std::clamp(point.x() * 359 / std::max(1, a.width() - 1), 0, 359);
        const int s = std::clamp(255 - point.y() * 255 / std::max(1, a.height() - 1), 0, 255);
        return QStringLiteral("H: %1 S: %2\nHex: %3")
            .arg(h)
            .arg(s)
            .arg(hexOf(QColor::fromHsl(h, s, m_luminance)));
    }
    if (b.contains(point)) {
        const int l = std::clamp(255 - point.y() * 255 / std::max(1, b.height() - 1), 0, 255);
        return QStringLiteral("Luminance: %1").arg(l);
    }
    return {};
}

void THslPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect a = areaRect(), b = barRect();
    // The area is drawn at luminance 128 whatever the current colour, so the image is rebuilt only
    // when its size changes.
    if (m_area.size() != a.size()) {
        m_area = QImage(a.size(), QImage::Format_RGB32);
        for (int y = 0; y < a.height(); ++y) {
            const int s = 255 - y * 255 / std::max(1, a.height() - 1);
            auto* line = reinterpret_cast<QRgb*>(m_area.scanLine(y));
            for (int x = 0; x < a.width(); ++x)
                line[x] = QColor::fromHsl(x * 359 / std::max(1, a.width() - 1), s, 128).rgb();
        }
    }
    p.drawImage(a.topLeft(), m_area);
    // The luminance bar runs from white at the top through the colour to black.
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.5, QColor::fromHsl(m_hue, m_saturation, 128));
    g.setColorAt(1, Qt::black);
    p.fillRect(b, g);
    p.setPen(Qt::gray);
    p.drawRect(b.adjusted(0, 0, -1, -1));

    // Markers: a ring at the hue and saturation, a notch at the luminance.
    const QPoint m(m_hue * (a.width() - 1) / 359, (255 - m_saturation) * (a.height() - 1) / 255);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(QPointF(m), 5, 5);
    p.setPen(QPen(Qt::white, 1));
    p.drawEllipse(QPointF(m), 4, 4);
    const int ly = (255 - m_luminance) * (b.height() - 1) / 255;
    p.setPen(QPen(Qt::black, 2));
    // The notch starts 5 pixels left of the bar, in the gap, so it stays visible against any bar
    // colour.
    p.drawLine(b.left() - 5, ly, b.right() + 1, ly);
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void THslPicker::pickAt(const QPoint& point, bool fromBar) {
    if (fromBar) {
        const QRect b = barRect();
        // Clamped so that a drag past the widget's edges pins the value to its end.
        const int y = std::clamp(point.y(), 0, b.height() - 1);
        setHsl(m_hue, m_saturation, 255 - y * 255 / std::max(1, b.height() - 1), true);
    } else {
        const QRect a = areaRect();
        const int x = std::clamp(point.x(), 0, a.width() - 1);
        const int y = std::clamp(point.y(), 0, a.height() - 1);
        setHsl(x * 359 / std::max(1, a.width() - 1), 255 - y * 255 / std::max(1, a.height() - 1), m_luminance,
               true);
    }
}

void THslPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Whether the press is on the bar is decided once, split at the middle of the gap, and kept in
    // m_dragBar for the whole drag so that crossing the gap does not switch between bar and area.
    m_dragBar = event->position().x() >= barRect().left() - kBarGap / 2;
    pickAt(event->position().toPoint(), m_dragBar);
}

void THslPicker::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also delivers moves with no button held, and those change nothing here.
    if (event->buttons() & Qt::LeftButton) pickAt(event->position().toPoint(), m_dragBar);
}

void THslPicker::keyPressEvent(QKeyEvent* event) {
    // Shift multiplies the steps: arrows move by 1 or 10, Page Up and Page Down change luminance
    // by 5 or 50.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        setHsl(m_hue - step, m_saturation, m_luminance, true);
        break;
    case Qt::Key_Right:
        setHsl(m_hue + step, m_saturation, m_luminance, true);
        break;
    case Qt::Key_Up:
        setHsl(m_hue, m_saturation + step, m_luminance, true);
        break;
    case Qt::Key_Down:
        setHsl(m_hue, m_saturation - step, m_luminance, true);
        break;
    case Qt::Key_PageUp:
        setHsl(m_hue, m_saturation, m_luminance + 5 * step, true);
        break;
    case Qt::Key_PageDown:
        setHsl(m_hue, m_saturation, m_luminance - 5 * step, true);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}

bool THslPicker::event(QEvent* event) {
    // The hint is computed for the pointer's position; outside the area and the bar it is empty
    // and the tip is hidden, and returning true skips the default tooltip handling.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = HintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(event);
}

// ---- number box ------------------------------------------------------------------------------

TNumberBox::TNumberBox(QWidget* parent) : QDoubleSpinBox(parent) {
    // With the C locale the decimal mark is always '.', whatever the system setting;
    // valueFromText, validate and fixup use the same locale.
    setLocale(QLocale::c());
    // Nine decimals stop the spin box from rounding values to its default two places; the text
    // shows up to nine significant digits through 'g'.
    setDecimals(9);
    // With keyboard tracking off, the value changes only on Enter or loss of focus, not on each
    // keystroke.
    setKeyboardTracking(false);
    setAccelerated(true);
}

QString TNumberBox::textFromValue(double value) const {
    // For example 0.3 - 0.1 - 0.2, about -2.8e-17, is shown as "0".
    if (std::abs(value) < 1e-12) value = 0; // no "-0" or 1e-17 left over from a division
    return QString::number(value, 'g', 9);
}

double TNumberBox::valueFromText(const QString& text) const {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // Text that does not parse keeps the current value.
    return ok ? v : value();
}

QValidator::State TNumberBox::validate(QString& input, int&) const {
    const QString t = input.trimmed();
    // Partial entries that may still become numbers while typing, such as "-", "." or "1e-", count
    // as Intermediate rather than Invalid.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t == QLatin1String(".") ||
        t.endsWith(QLatin1Char('e'), Qt::CaseInsensitive) ||
        t.endsWith(QLatin1String("e-"), Qt::CaseInsensitive))
        return QValidator::Intermediate;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) return QValidator::Invalid;
    // A number outside the range is Intermediate, so typing can continue; fixup then clamps it.
    return (v >= minimum() && v <= maximum()) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TNumberBox::fixup(QString& input) const {
    bool ok = false;
    const double v = QLocale::c().toDouble(input.trimmed(), &ok);
    // For example, with a range of 0..10, "12" becomes "10", and unparseable text becomes the
    // current value.
    input = textFromValue(ok ? std::clamp(v, minimum(), maximum()) : value());
}

// ---- collapsible section ---------------------------------------------------------------------

TPanelSection::TPanelSection(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_header = new QToolButton(this);
    // The checked state is the expanded state; toggling the header calls SetExpanded.
    m_header->setCheckable(true);
    m_header->setChecked(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_content = new QWidget(this);
    layout->addWidget(m_header);
    layout->addWidget(m_content);
    SetCaption(caption);
    // SetExpanded calls setChecked with the value that just toggled, which emits nothing more, so
    // there is no loop.
    connect(m_header, &QToolButton::toggled, this, &TPanelSection::SetExpanded);
}

QString TPanelSection::Caption() const {
    return m_header->text();
}

void TPanelSection::SetCaption(const QString& caption) {
    m_header->setText(caption);
    m_header->setAccessibleName(caption);
}

bool TPanelSection::Expanded() const {
    return m_header->isChecked();
}

void TPanelSection::SetExpanded(bool expanded) {
    // Also callable directly; it keeps the button state, the arrow and the content's visibility in
    // step.
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
}

// ---- style lists -----------------------------------------------------------------------------

TStyleItemDelegate::TStyleItemDelegate(TKind kind, QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind) {}

// Draws the item's name at the left and a sample to its right: for skDash, rows 0..4 give a line
// in that pen style; for other kinds, row 0 gives solid black and each later row the hatch tile
// for row - 1.
void TStyleItemDelegate::PaintItem(QPainter* painter, const QRect& rect, int row, const QString& text,
                                   const QFont& font) const {
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, Qt::white);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(QRect(rect.left() + 3, rect.top(), rect.width() - 3, rect.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    // The sample starts after the text, one space and 6 more pixels, so longer names leave a
    // shorter sample.
    const int sampleLeft = rect.left() + QFontMetrics(font).horizontalAdvance(text + QLatin1Char(' ')) + 6;
    const int sampleRight = rect.right() + 1 - 3;
    if (m_kind == skDash) {
        static constexpr Qt::PenStyle kDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                   Qt::DashDotDotLine};
        // Rows past the five dash styles show only their text.
        if (row >= 0 && row < 5) {
            painter->setPen(QPen(Qt::black, 1, kDashes[row]));
            painter->drawLine(sampleLeft, rect.top() + 5, sampleRight, rect.top() + 5);
        }
    } else if (row >= 0) {
        // The swatch ends three pixels inside the right edge and two above the bottom.
        const QRect swatch(QPoint(sampleLeft, rect.top()),
                           QPoint(sampleRight - 1, rect.bottom() + 1 - 2 - 1));
        if (row == 0) {
            painter->fillRect(swatch, Qt::black);
        } else {
            const QImage tile = draw::TDrawSurface::HatchTile(row - 1, Qt::black, Qt::white);
            // A null tile leaves the swatch white with only its frame.
            if (!tile.isNull()) {
                QBrush brush(tile);
                // The tile is anchored at the swatch's corner, so the pattern starts the same way
                // in every row and on the combo box face.
                brush.setTransform(QTransform::fromTranslate(swatch.left(), swatch.top()));
                painter->fillRect(swatch, brush);
            }
            painter->setPen(QPen(Qt::black, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(swatch);
        }
    }
    painter->restore();
}

void TStyleItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    PaintItem(painter, option.rect, index.row(), index.data(Qt::DisplayRole).toString(), option.font);
    // Keyboard users must see which item they are on: a frame in the highlight colour.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QSize TStyleItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // At least 14 pixels high, so the dash line drawn 5 pixels below the top and the swatch still
    // fit with small fonts.
    s.setHeight(std::max(14, QFontMetrics(option.font).height() + 2));
    return s;
}

TStyleComboBox::TStyleComboBox(TStyleItemDelegate::TKind kind, QWidget* parent)
    : QComboBox(parent), m_delegate(new TStyleItemDelegate(kind, this)) {
    setItemDelegate(m_delegate);
}

void TStyleComboBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With the text and icon cleared, the style draws only the frame and the arrow; the item
    // itself is painted by PaintItem inside the edit field, centred vertically.
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0) {
        QRect r = field;
        const int h = QFontMetrics(font()).height() + 2;
        r.setTop(field.top() + (field.height() - h) / 2);
        r.setHeight(h);
        // The current index is passed as the row, so the order of the combo box items must follow
        // the order of the dash styles or hatch tiles.
        m_delegate->PaintItem(&p, r, currentIndex(), currentText(), font());
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(field.adjusted(0, 0, -1, -1));
    }
}

} // namespace quill::app
