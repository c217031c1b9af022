/*
 * Paints every program picture with QPainter instead of loading image files, except the window
 * icon, which is rendered from an SVG resource. drawGlyph draws the command glyphs in a 32-unit
 * design box scaled to the target rectangle. BannerPicture frames that glyph according to the
 * button look and adds a caption, and CommandIcon renders the same glyphs plainly at 32 x 32.
 * drawBars supplies the barcode drawn by the print glyph, the barcode tool icon and the splash.
 * ProgramIcon has to register the library's resources before it can read the SVG.
 */
#include "app/Pictures.h"

#include "draw/BaseShape.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cmath>

// The resources of a static library are registered by hand.
static void initProgramResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper sits at global scope and
    // the namespaced ProgramIcon calls it.
    Q_INIT_RESOURCE(quillmark);
}

namespace quill::app {

namespace {

// kInk is used for outlines, captions and bars. kAccent is used for the plus sign, the properties
// dots, the zoom-free highlights and the splash stripe.
const QColor kInk(32, 52, 84);
const QColor kAccent(214, 96, 36);

// The bars of a small barcode inside `r`.
void drawBars(QPainter& p, const QRectF& r, const QColor& color) {
    // Widths alternate bar, gap, bar and so on, starting with a bar. The 20 entries sum to 32
    // units and the last entry is a gap, so the rightmost unit of `r` stays blank.
    static const int pattern[] = {2, 1, 1, 2, 3, 1, 1, 1, 2, 2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1};
    int units = 0;
    for (int w : pattern)
        units += w;
    // Units are scaled so bars and gaps together fill exactly r.width(). For example, the tool
    // icon's 16-pixel-wide rectangle gives 0.5 pixels per unit.
    const double unit = r.width() / units;
    double x = r.left();
    bool bar = true;
    for (int w : pattern) {
        if (bar) p.fillRect(QRectF(x, r.top(), w * unit, r.height()), color);
        x += w * unit;
        bar = !bar;
    }
}

// Glyphs are drawn in a 32 x 32 coordinate box. The scale comes from r.width() alone and is
// applied to both axes, so a rectangle that is not square still gets a square glyph. A glyph name
// that matches no branch draws nothing.
void drawGlyph(QPainter& p, const QString& glyph, const QRectF& r) {
    // Antialiasing is switched on before save(), so it stays on in the caller's painter after
    // restore().
    p.setRenderHint(QPainter::Antialiasing);
    const double s = r.width() / 32.0;
    // save/restore undoes the translation, scale, pen, brush and font changed below, so the caller
    // can keep drawing in its own coordinates.
    p.save();
    p.translate(r.topLeft());
    p.scale(s, s);
    QPen pen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::white);
    if (glyph == QLatin1String("new")) {
        QPainterPath sheet;
        sheet.moveTo(8, 3);
        sheet.lineTo(19, 3);
        sheet.lineTo(25, 9);
        sheet.lineTo(25, 29);
        sheet.lineTo(8, 29);
        sheet.closeSubpath();
        p.drawPath(sheet);
        // This is the folded corner, drawn over the sheet's cut-off top-right edge.
        p.drawPolyline(QPolygonF({QPointF(19, 3), QPointF(19, 9), QPointF(25, 9)}));
        // The accent plus sign uses a thicker pen and is drawn last, so it sits above the sheet.
        p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 19), QPointF(21, 19));
        p.drawLine(QPointF(16.5, 14.5), QPointF(16.5, 23.5));
    } else if (glyph == QLatin1String("open")) {
        p.setBrush(QColor(250, 214, 120));
        // The folder's back is drawn first, then the lighter front flap over it, so the flap hides
        // the back's lower part.
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(14, 11), QPointF(27, 11),
                                 QPointF(27, 26), QPointF(3, 26)}));
        p.setBrush(QColor(252, 230, 160));
        p.drawPolygon(QPolygonF({QPointF(3, 26), QPointF(8, 15), QPointF(30, 15), QPointF(26, 26)}));
    } else if (glyph == QLatin1String("save")) {
        p.setBrush(QColor(86, 120, 180));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.drawRect(QRectF(8, 18, 16, 10));
    } else if (glyph == QLatin1String("page")) {
        p.drawRect(QRectF(6, 3, 20, 26));
        p.setBrush(QColor(230, 238, 250));
        for (int row = 0; row < 3; ++row)
            p.drawRoundedRect(QRectF(9, 6 + row * 7.5, 14, 5.5), 1.5, 1.5);
    } else if (glyph == QLatin1String("data")) {
        p.drawRect(QRectF(4, 5, 24, 22));
        p.setPen(QPen(kInk, 1.2));
        for (double y : {10.5, 16.0, 21.5})
            p.drawLine(QPointF(4, y), QPointF(28, y));
        for (double x : {11.0, 19.5})
            p.drawLine(QPointF(x, 5), QPointF(x, 27));
        // This fill is painted after the grid lines, so it covers the column lines in the header
        // row and leaves a shaded top row.
        p.fillRect(QRectF(4.6, 5.6, 22.8, 4.4), QColor(200, 214, 236));
    } else if (glyph == QLatin1String("options")) {
        p.setBrush(QColor(200, 206, 214));
        QPainterPath gear;
        for (int i = 0; i < 16; ++i) {
            // The path has 16 points every 22.5 degrees, with even points at radius 13 and odd
            // points at radius 10. That gives eight teeth around the centre (16, 16).
            const double a = i * M_PI / 8, rr = (i % 2) ? 10.0 : 13.0;
            const QPointF pt(16 + rr * std::cos(a), 16 + rr * std::sin(a));
            // Only the first point starts the path; every later point extends it.
            i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 4, 4);
    } else if (glyph == QLatin1String("preview")) {
        p.drawRect(QRectF(4, 3, 18, 24));
        p.setBrush(QColor(220, 236, 250, 200));
        p.drawEllipse(QPointF(18, 17), 7, 7);
        p.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 22), QPointF(29, 28));
    } else if (glyph == QLatin1String("print")) {
        p.drawRect(QRectF(9, 3, 14, 9));
        p.setBrush(QColor(170, 180, 196));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        drawBars(p, QRectF(11, 22, 10, 5), kInk);
    } else if (glyph == QLatin1String("help")) {
        p.setBrush(QColor(86, 140, 210));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(19);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    } else if (glyph == QLatin1String("copy")) {
        p.drawRect(QRectF(5, 5, 14, 17));
        p.drawRect(QRectF(12, 11, 14, 17));
    } else if (glyph == QLatin1String("cut")) {
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(10, 4), QPointF(21, 21));
        p.drawLine(QPointF(22, 4), QPointF(11, 21));
        p.drawEllipse(QPointF(9, 24), 4, 4);
        p.drawEllipse(QPointF(23, 24), 4, 4);
    } else if (glyph == QLatin1String("paste")) {
        p.setBrush(QColor(210, 170, 110));
        p.drawRoundedRect(QRectF(5, 5, 18, 23), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(13, 12, 14, 17));
        p.drawRect(QRectF(10, 3, 8, 5));
    } else if (glyph == QLatin1String("properties")) {
        p.drawRect(QRectF(4, 4, 24, 24));
        for (double y : {11.0, 17.0, 23.0}) {
            p.drawLine(QPointF(8, y), QPointF(24, y));
            p.setBrush(kAccent);
            // The brush only affects the ellipses, not the lines. The middle row's dot sits at x
            // 19 and the other two at x 12, like slider knobs.
            p.drawEllipse(QPointF(y == 17.0 ? 19 : 12, y), 2.5, 2.5);
        }
    } else if (glyph == QLatin1String("zoomin") || glyph == QLatin1String("zoomout") ||
               glyph == QLatin1String("actual")) {
        p.drawEllipse(QPointF(13, 13), 9, 9);
        p.setPen(QPen(kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 20), QPointF(28, 28));
        p.setPen(QPen(kInk, 2));
        // All three zoom glyphs share the lens and handle. "actual" adds the "1:1" text, while
        // "zoomout" gets a minus and "zoomin" gets a minus plus a vertical stroke.
        if (glyph == QLatin1String("actual")) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(4, 4, 18, 18), Qt::AlignCenter, QStringLiteral("1:1"));
        } else {
            p.drawLine(QPointF(9, 13), QPointF(17, 13));
            if (glyph == QLatin1String("zoomin")) p.drawLine(QPointF(13, 9), QPointF(13, 17));
        }
    }
    p.restore();
}

} // namespace

QPixmap BannerPicture(const QString& glyph, const QString& caption, TButtonLook look, const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the frame's one-pixel pen inside the pixmap. Normal draws no frame
    // at all, just the glyph and caption on transparency.
    const QRectF r = QRectF(pm.rect()).adjusted(1, 1, -1, -1);
    if (look != TButtonLook::Normal) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // Hover uses a translucent gradient that is light at the top. Pressed uses an opaque
        // gradient that is darker at the top, which makes the button look sunken.
        g.setColorAt(0, look == TButtonLook::Hover ? QColor(255, 255, 255, 200) : QColor(170, 190, 220));
        g.setColorAt(1, look == TButtonLook::Hover ? QColor(210, 225, 245, 200) : QColor(215, 228, 245));
        p.setBrush(g);
        p.setPen(QPen(QColor(120, 150, 200), 1));
        p.drawRoundedRect(r, 4, 4);
    }
    // When pressed, both the glyph and the caption move one pixel right and down.
    const double shift = look == TButtonLook::Pressed ? 1 : 0;
    // The glyph size is capped at 32 and leaves 20 pixels for the caption band. For example, a
    // height of 64 gives 32, and a height of 44 gives 24. The glyph is centred horizontally and
    // starts 4 pixels from the top.
    const double g = std::min(32.0, size.height() - 20.0);
    drawGlyph(p, glyph, QRectF((size.width() - g) / 2 + shift, 4 + shift, g, g));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(kInk);
    // The caption occupies a 15-pixel band whose top is 17 pixels above the bottom edge.
    p.drawText(QRectF(shift, size.height() - 17 + shift, size.width(), 15), Qt::AlignHCenter | Qt::AlignTop,
               caption);
    return pm;
}

QIcon CommandIcon(const QString& glyph) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawGlyph(p, glyph, QRectF(0, 0, 32, 32));
    // Painting is ended before the pixmap is handed to QIcon, so the icon receives the finished
    // picture.
    p.end();
    return QIcon(pm);
}

// Code 0 is the pointer, and the other cases follow draw's shape codes. An unknown code returns a
// blank transparent icon. The pen and empty brush set here apply to every case that does not
// change them.
QIcon ToolIcon(int code) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    switch (code) {
    case 0: {
        QPainterPath arrow;
        arrow.moveTo(7, 3);
        arrow.lineTo(7, 19);
        arrow.lineTo(11, 15);
        arrow.lineTo(14, 21);
        arrow.lineTo(16, 20);
        arrow.lineTo(13, 14);
        arrow.lineTo(18, 14);
        arrow.closeSubpath();
        // The arrow outline is the only shape given a white fill; the other cases draw outlines
        // only.
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case draw::skLine:
        p.drawLine(4, 20, 20, 4);
        break;
    case draw::skRectangle:
        p.drawRoundedRect(QRectF(3.5, 6.5, 17, 11), 3, 3);
        break;
    case draw::skSquarePolygon: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // There are ten vertices alternating between radii 9.5 and 4.0, starting straight up
            // at -pi/2. This gives a five-pointed star centred slightly below the icon's middle.
            const double rr = (i % 2) ? 4.0 : 9.5, a = i * M_PI / 5 - M_PI / 2;
            star << QPointF(12 + rr * std::cos(a), 12.5 + rr * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case draw::skEllipse:
        p.drawEllipse(QRectF(3.5, 6.5, 17, 11));
        break;
    case draw::skPicture:
        p.drawRect(QRectF(3.5, 5.5, 17, 13));
        p.drawPolyline(
            QPolygonF({QPointF(5, 17), QPointF(10, 10), QPointF(14, 15), QPointF(16, 12), QPointF(19, 17)}));
        break;
    case draw::skText: {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case draw::skBarcode:
        drawBars(p, QRectF(4, 5, 16, 14), Qt::black);
        break;
    }
    return QIcon(pm);
}

QPixmap SplashPicture() {
    // The pixmap is not cleared first because the gradient fill below covers every pixel.
    QPixmap pm(520, 310);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 520, 310);
    sky.setColorAt(0, QColor(28, 46, 78));
    sky.setColorAt(1, QColor(54, 92, 140));
    p.fillRect(pm.rect(), sky);
    // A stack of labels, the top one with a barcode.
    for (int i = 2; i >= 0; --i) {
        const QRectF label(300 + i * 14, 60 + i * 14, 180, 110);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(i == 0 ? QColor(250, 250, 246) : QColor(220, 226, 234));
        p.drawRoundedRect(label, 10, 10);
    }
    // The bars and the number line under them fit inside the front label's area, which runs from
    // 300 to 480 across and 60 to 170 down.
    drawBars(p, QRectF(322, 78, 136, 50), kInk);
    QFont small(QStringLiteral("DejaVu Sans Mono"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(kInk);
    p.drawText(QRectF(322, 132, 136, 16), Qt::AlignCenter, QStringLiteral("0 123456 789012"));
    // The accent stripe separates the title area from the two description lines below it.
    p.fillRect(QRectF(0, 230, 520, 4), kAccent);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(30, 70, 280, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillmark"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(17);
    p.setFont(sub);
    p.drawText(QRectF(32, 116, 280, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Enterprise 6"));
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor(210, 220, 235));
    p.drawText(QRectF(32, 246, 460, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Barcode label designer"));
    p.drawText(QRectF(32, 268, 460, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Design, fill from data and print labels."));
    return pm;
}

QIcon ProgramIcon() {
    // Resources are registered on every call, before the SVG path is opened.
    initProgramResources();
    QSvgRenderer svg(QStringLiteral(":/quillmark/quillmark.svg"));
    QIcon icon;
    // The SVG is rendered separately at each size and added as its own pixmap, so QIcon can choose
    // the closest size instead of scaling a single bitmap.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // render(&p) stretches the SVG over the whole pixmap, so every size shows the complete
        // picture.
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace quill::app
