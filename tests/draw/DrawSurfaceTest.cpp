/*
 * Tests TDrawSurface drawing through a QPainter onto a white image, working in inches. At 96
 * pixels per inch, the pixel box of dark ink that inkBox finds shows where images, rectangles,
 * lines and text land. pngBytes supplies the input for DecodeImage. MakeFont and AddString cover
 * text both as drawn glyphs and as path outlines.
 */
#include "ShapeTestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

// Encodes an image as PNG bytes in memory, the form DecodeImage is given here.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the smallest rectangle covering every pixel darker than half lightness, or a null
// rectangle if there is no such pixel.
QRect inkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 128) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(DrawSurface, ImagesDecodeAndDrawThroughAColourKey) {
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixelColor(0, 0, Qt::red);
    src.setPixelColor(1, 0, Qt::green);
    const QImage decoded = DecodeImage(pngBytes(src));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(DecodeImage(QByteArray("not an image")).isNull());
    EXPECT_TRUE(DecodeImage(QByteArray()).isNull());

    QImage target = whiteImage(96, 48);
    {
        QPainter p(&target);
        TDrawSurface s(p);
        const QColor key(Qt::red);
        // The 2 by 1 image fills 1 by 0.5 in, which is 96 by 48 pixels, so the red left half
        // covers x 0 to 47 and the green right half x 48 to 95. The empty source rectangle still
        // draws both pixels.
        s.DrawImage(decoded, QRectF(0, 0, 1, 0.5), QRectF(), &key);
    }
    EXPECT_EQ(target.pixelColor(10, 20), QColor(Qt::white)); // red keyed out
    EXPECT_EQ(target.pixelColor(80, 20), QColor(Qt::green));
}

TEST(DrawSurface, WorldTransformAppliesBeforeThePageUnit) {
    QImage target = whiteImage(192, 192);
    {
        QPainter p(&target);
        TDrawSurface s(p);
        s.ScaleTransform(2, 2);
        s.TranslateTransform(0.5, 0.25); // appended: after the scale, in inches
        // A 0.25 in square at world (0, 0) with a pen of 0.125 world units (0.25 in on paper).
        s.FillRectangle(QBrush(Qt::black), QRectF(0, 0, 0.25, 0.25));
        // The container saves the world transform: resetting inside it draws the line
        // untransformed, and EndContainer brings back the scale followed by the translate.
        s.BeginContainer();
        s.ResetWorldTransform();
        s.DrawLine(TDrawSurface::MakePen(Qt::black, 0.125, dsSolid), QPointF(0, 1.5), QPointF(1.9, 1.5));
        s.EndContainer();
        EXPECT_EQ(s.WorldTransform(), QTransform::fromScale(2, 2) * QTransform::fromTranslate(0.5, 0.25));
    }
    // World (0, 0) scales to (0, 0) and then shifts by 0.5 and 0.25 in, which at 96 dpi is pixel
    // (48, 24). The 0.25 in side doubles to 0.5 in, or 48 pixels.
    EXPECT_EQ(inkBox(target.copy(0, 0, 192, 120)), QRect(48, 24, 48, 48));
    EXPECT_EQ(inkBox(target.copy(0, 120, 192, 72)).height(), 12); // 1/8 in line at 96 dpi
}

TEST(DrawSurface, TextInABoxGlyphOutlinesAndMeasuring) {
    const QFont font = MakeFont("Arial", 36, 0);
    QImage target = whiteImage(288, 96);
    {
        QPainter p(&target);
        TDrawSurface s(p);
        // The 3 by 1 in box is 288 by 96 pixels; saFar pushes the text to the right end and
        // saCenter centres it vertically near pixel row 48.
        s.DrawString("Hi", font, Qt::black, QRectF(0, 0, 3, 1), saFar, saCenter, true);
    }
    const QRect ink = inkBox(target);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.left(), 200); // right-aligned
    EXPECT_NEAR(ink.center().y(), 48, 12);

    // A 36 pt capital H is about a third of an inch high as an outline too.
    QPainterPath glyphs;
    // The size is passed as 36 / 72 = 0.5 in. The glyph box starts below the given point at y 1,
    // so the glyphs are laid out under that point.
    AddString(glyphs, "H", font, 36.0 / 72.0, QPointF(1, 1));
    const QRectF box = glyphs.boundingRect();
    EXPECT_NEAR(box.height(), 0.36, 0.05);
    EXPECT_GT(box.top(), 1.0);

    QImage blank = whiteImage(10, 10);
    QPainter p(&blank);
    TDrawSurface s(p);
    // Width grows linearly with the character count, and the height is about 1.15 times the 0.5 in
    // font size.
    const QSizeF one = s.MeasureString("MMMM", font);
    const QSizeF two = s.MeasureString("MMMMMMMM", font);
    EXPECT_NEAR(two.width(), 2 * one.width(), 0.02);
    EXPECT_NEAR(one.height(), 0.5 * 1.15, 0.15);
    // An unknown face falls back to a sans-serif family and still draws.
    EXPECT_GT(s.MeasureString("x", MakeFont("No Such Face 123", 12, 0)).width(), 0);
}
