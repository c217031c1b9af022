/*
 * Drives the main window's canvas widget with events sent straight to it, then checks what the
 * canvas holds and what the screen shows. Each test builds a window on its own temporary settings
 * file, shows it and lets pending events run. Label points in inches become control pixels through
 * the helper `at`, so every position a test uses is stated in label units. The tests cover the
 * first layout, the cached label picture that a drag leaves alone, ruler and picture colours,
 * cursors over handles, clipboard keys, double clicks, zoom steps and scroll bars. Some tests save
 * screenshots into the QUILL_TEST_OUTPUT folder for a person to look at.
 */
#include "draw/ui/CanvasWidget.h"
#include "AppTest.h"
#include "app/MainWindow.h"
#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/ui/Ruler.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quill::draw;
using quill::app::TFM_Main;

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The event carries the widget-local point and its global position. sendEvent delivers it at
    // once, so the widget's handlers have run by the time this returns.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Only a key press is sent, with no release; the shortcuts these tests use act on the press.
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &e);
}

// Control pixel of a label point.
QPoint at(const TBaseCanvas& c, double x, double y) {
    const QPointF p = c.LabelToScreen(QPointF(x, y));
    // Rounding to the nearest pixel can move a point by up to half a pixel, which is why checks
    // against label values carry small tolerances.
    return {qRound(p.x()), qRound(p.y())};
}

// A shown 900 by 640 window whose canvas is fixed at 96 pixels per inch, centred, with rulers
// updated and the label painted once, so pixel positions do not depend on the screen.
struct Window {
    // Declared before canvas and view, so it is built first; their initialisers call into it.
    TFM_Main window{quill::test::TemporarySettings()};
    TBaseCanvas* canvas;
    TCanvasWidget* view;
    QStringList messages;
    Window() : canvas(window.Canvas()), view(window.CanvasWidget()) {
        // Messages the window would show are collected here instead, so a test can check that none
        // came.
        window.ShowMessage = [this](const QString& m) { messages << m; };
        window.resize(900, 640);
        window.show();
        // Lets the show and resize take effect before the view is centred on the widget's real
        // size.
        QApplication::processEvents();
        canvas->PixelsPerInch = 96;
        canvas->CenterView();
        canvas->UpdateRulers();
        view->PaintNow();
    }
};

} // namespace

TEST(CanvasWindow, OpensWithTheLabelCentredAndTheRulersAtZero) {
    TFM_Main window{quill::test::TemporarySettings()};
    window.resize(900, 640);
    window.show();
    QApplication::processEvents();
    TBaseCanvas* c = window.Canvas();
    const QSize size = window.CanvasWidget()->size();
    const QPointF centre = c->LabelToScreen(QPointF(0, 0));
    // The label's centre sits halfway across the widget less the 16-pixel ruler, plus one: for a
    // widget 800 pixels wide that is (800 - 16) / 2 + 1 = 393.
    EXPECT_NEAR(centre.x(), (size.width() - 16) / 2.0 + 1, 1e-9);
    EXPECT_NEAR(centre.y(), (size.height() - 16) / 2.0 + 1, 1e-9);
    // The rulers read 0 where the frame begins.
    EXPECT_NEAR(c->ScreenToDesignPoint(c->LabelToScreen(c->FrameBounds.topLeft()).x(), 0).x(), 0, 1e-9);
    // The ruler start is the frame's left edge measured from the origin in inches, times 2.54 to
    // give centimetres.
    EXPECT_NEAR(c->RulerStartX(),
                (c->Origin.x() - c->FrameBounds.left() * c->ViewScale) / c->ViewScale * 2.54, 1e-9);
    EXPECT_FLOAT_EQ(c->FrameWidth, 2.5f);
    // A window that has only been shown counts as unmodified.
    EXPECT_FALSE(c->Modified());
}

TEST(CanvasWidget, ADragNeverRepaintsTheLabel) {
    Window w;
    w.canvas->SetCreateTool(skRectangle);
    QApplication::processEvents();
    const QPoint from = at(*w.canvas, -1, -0.5), to = at(*w.canvas, 0.5, 0.5);
    mouse(w.view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // repaint paints at once, so the count taken next already includes the press's own repaint.
    w.view->repaint(); // the press repaints once (it deselects)
    const int paints = w.view->LabelPaintCount();
    for (int i = 1; i <= 10; ++i) {
        // Ten even steps from `from` to `to`; step i lands i tenths of the way along.
        mouse(w.view, QEvent::MouseMove, from + (to - from) * i / 10, Qt::NoButton, Qt::LeftButton);
        w.view->repaint();
    }
    // LabelPaintCount counts renders of the label itself, so moves that only redraw the screen
    // over the cached picture leave it unchanged.
    EXPECT_EQ(w.view->LabelPaintCount(), paints);
    // The screen shows the focus rectangle although the cached label does not.
    const QImage shown = w.view->grab().toImage();
    QDir().mkpath(QUILL_TEST_OUTPUT);
    shown.save(QString(QUILL_TEST_OUTPUT) + "/canvas-creation-drag.png");
    // Twenty pixels above the corner where the drag ends.
    const QPoint edge = to + QPoint(0, -20); // on the rectangle's right edge
    int differs = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = edge + QPoint(dx, dy);
            // The cached image sits one pixel up and left of the view's pixels, hence the (1, 1)
            // shift; 25 pixels around the edge are compared.
            differs += shown.pixel(q) != w.view->CachedImage().pixel(q - QPoint(1, 1));
        }
    EXPECT_GT(differs, 0);

    mouse(w.view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    w.view->repaint();
    EXPECT_EQ(w.view->LabelPaintCount(), paints + 1); // the one repaint, at the release
    ASSERT_EQ(w.canvas->ShapeCount(), 1);
    // At 96 pixels per inch one pixel is about 0.0104 in, so 0.006 allows just over half a pixel
    // for a position and 0.011 about one pixel for a size, whose two ends are rounded separately.
    const QRectF b = w.canvas->ShapeAt(0)->Bounds; // pixels of the centred view are not on the 1/96 in grid
    EXPECT_NEAR(b.x(), -1, 0.006);
    EXPECT_NEAR(b.y(), -0.5, 0.006);
    EXPECT_NEAR(b.width(), 1.5, 0.011);
    EXPECT_NEAR(b.height(), 1, 0.011);
    // The window put the pointer button back down.
    EXPECT_TRUE(w.window.findChild<QToolButton*>("BTN_Des_Point")->isChecked());
}

TEST(CanvasWidget, RulersAndPictureOnScreen) {
    Window w;
    w.canvas->SetDesignUnit(duInch);
    w.canvas->AddShapeFromMarkup(skEllipse, "<Ellipse><Figure Left='-1' Top='-0.5' Right='1' Bottom='0.5' "
                                            "BrushColor='65535'/></Ellipse>");
    w.view->repaint();
    const QImage shown = w.view->grab().toImage();
    QDir().mkpath(QUILL_TEST_OUTPUT);
    shown.save(QString(QUILL_TEST_OUTPUT) + "/canvas-widget.png");

    // The rulers are 16 pixels of light grey along the top and left, with the caption " In".
    EXPECT_EQ(w.view->HorizontalRuler()->Caption(), QStringLiteral(" In"));
    // Three pixels down is inside the 16-pixel top ruler.
    EXPECT_EQ(QColor(shown.pixel(300, 3)), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(QColor(shown.pixel(3, 300)), QColor(0xE8, 0xE8, 0xE8));
    // Below the rulers: silver around the white label, the yellow ellipse in its middle.
    EXPECT_EQ(QColor(shown.pixel(30, 30)), QColor(192, 192, 192));
    const QPoint centre = at(*w.canvas, 0, 0);
    EXPECT_EQ(QColor(shown.pixel(centre)), QColor(255, 255, 0));
    // 1.15 in lies past the ellipse's right end at 1 but inside the label's half-width of 1.25.
    const QPoint inLabel = at(*w.canvas, 1.15, 0); // the default label is 2.5 in wide
    EXPECT_EQ(QColor(shown.pixel(inLabel)), QColor(Qt::white));
    // The ruler reads 0 at the frame's left edge: a big tick there.
    const int zero = at(*w.canvas, w.canvas->FrameBounds.left(), 0).x() - 1;
    const QImage ruler = w.view->HorizontalRuler()->grab().toImage();
    EXPECT_EQ(QColor(ruler.pixel(zero, 15)), QColor(Qt::black));
    // Rows 10 to 15 hold the tick, so row 11 is black; five pixels to the right is past it.
    EXPECT_EQ(QColor(ruler.pixel(zero, 11)), QColor(Qt::black)); // 35 % of 16 is 6 pixels long
    EXPECT_NE(QColor(ruler.pixel(zero + 5, 11)), QColor(Qt::black));

    w.window.grab().save(QString(QUILL_TEST_OUTPUT) + "/main-window.png");

    // Rotating by the knob: the ghost turns over the cached picture.
    const QPoint knob = at(*w.canvas, -1, 0), above = at(*w.canvas, -0.7, -0.6);
    // The cursor test shows the bitmap cursor at this same left-middle point.
    mouse(w.view, QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
    mouse(w.view, QEvent::MouseMove, above, Qt::NoButton, Qt::LeftButton);
    w.view->grab().save(QString(QUILL_TEST_OUTPUT) + "/canvas-rotation-drag.png");
    mouse(w.view, QEvent::MouseButtonRelease, above, Qt::LeftButton, Qt::NoButton);
    // The angle after the release is the shape's own pointer angle for the release point in label
    // units.
    EXPECT_EQ(w.canvas->ShapeAt(0)->Angle,
              w.canvas->ShapeAt(0)->PointerAngle(w.canvas->ScreenToLabel(above.x(), above.y())));
    EXPECT_NE(w.canvas->ShapeAt(0)->Angle, 0);

    // Hiding the rulers hides both controls.
    w.canvas->SetShowRuler(false);
    EXPECT_FALSE(w.view->HorizontalRuler()->isVisible());
    EXPECT_FALSE(w.view->VerticalRuler()->isVisible());

    // New (Clear) forgets the stored ruler colour, but the rulers keep their background.
    w.canvas->SetShowRuler(true);
    w.canvas->Clear();
    EXPECT_EQ(w.canvas->RulerColor(), 16777215u);
    EXPECT_EQ(w.view->HorizontalRuler()->RulerColor(), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(w.view->VerticalRuler()->RulerColor(), QColor(0xE8, 0xE8, 0xE8));
}

TEST(CanvasWidget, CursorFollowsTheHandleUnderThePointer) {
    Window w;
    w.canvas->AddShapeFromMarkup(
        skRectangle, "<Rectangle><Figure Left='-1' Top='-0.5' Right='1' Bottom='0.5'/></Rectangle>");
    // Points on the rectangle from -1 to 1 by -0.5 to 0.5: its middle, bottom-right corner, bottom
    // middle, a point outside, and the left middle.
    struct Case {
        QPointF p;
        Qt::CursorShape shape;
    } cases[] = {{{0, 0}, Qt::SizeAllCursor},
                 {{1, 0.5}, Qt::SizeFDiagCursor},
                 {{0, 0.5}, Qt::SizeVerCursor},
                 {{2, 2}, Qt::ArrowCursor},
                 {{-1, 0}, Qt::BitmapCursor}};
    for (const auto& c : cases) {
        // Tags any failure with the point being tried.
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        mouse(w.view, QEvent::MouseMove, at(*w.canvas, c.p.x(), c.p.y()), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(w.view->cursor().shape(), c.shape);
    }
    w.canvas->SetCreateTool(skLine);
    // Choosing a tool sets the cross cursor at once, with no mouse move.
    EXPECT_EQ(w.view->cursor().shape(), Qt::CrossCursor);
    // Escape drops the create tool, so CreateTool reads 0 and the arrow returns.
    key(w.view, Qt::Key_Escape);
    EXPECT_EQ(w.view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.canvas->CreateTool(), 0);
}

TEST(CanvasWindow, ClipboardKeysDeleteAndDoubleClick) {
    Window w;
    // Cleared first so the check below can only see text this copy put there.
    QApplication::clipboard()->clear();
    w.canvas->AddShapeFromMarkup(skRectangle,
                                 "<Rectangle><Figure Left='0' Top='0' Right='1' Bottom='1'/></Rectangle>");
    // The keys act on the shape just added, which is left selected.
    key(w.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(
        QApplication::clipboard()->text().startsWith(QString::fromLatin1(kShapeClipboardTag.data(), 38)));
    key(w.view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.canvas->ShapeCount(), 2);
    key(w.view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.canvas->ShapeCount(), 1);
    key(w.view, Qt::Key_Delete);
    EXPECT_EQ(w.canvas->ShapeCount(), 1); // nothing selected after the cut

    // A double click reports the shape and the press that follows does nothing.
    TBaseShape* clicked = nullptr;
    // The view is the connection's context, so the lambda is dropped with it.
    QObject::connect(w.canvas, &TBaseCanvas::OnShapeDblClick, w.view,
                     [&](TBaseCanvas*, TBaseShape* s) { clicked = s; });
    const QPoint p = at(*w.canvas, 0.5, 0.5);
    mouse(w.view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    mouse(w.view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    // Press, release, then double click: the order Qt itself sends.
    mouse(w.view, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked, w.canvas->ShapeAt(0));
    EXPECT_TRUE(w.messages.isEmpty()); // a rectangle has no more properties to show
    EXPECT_EQ(w.canvas->DragMode(), dmSwallow);
    // Delete now removes the shape, so the double click left it selected.
    key(w.view, Qt::Key_Delete);
    EXPECT_EQ(w.canvas->ShapeCount(), 0);
}

TEST(CanvasWindow, ZoomStepsAndScrollBars) {
    Window w;
    std::vector<float> zooms;
    for (int i = 0; i < 20; ++i) {
        w.window.ZoomIn();
        zooms.push_back(w.canvas->ViewScale);
    }
    EXPECT_NEAR(zooms[0], 1.3f, 1e-5);
    // Twenty calls overshoot the steps: per the comment, 4.9 is still below 5, so one more step is
    // taken and the scale stays at 5.2 after it.
    EXPECT_NEAR(zooms.back(), 5.2f, 1e-4); // 4.9 is still below 5
    w.window.ActualSize();
    for (int i = 0; i < 20; ++i)
        w.window.ZoomOut();
    // From actual size, twenty steps down end at the smallest scale, 0.1.
    EXPECT_NEAR(w.canvas->ViewScale, 0.1f, 1e-5);

    // Scroll positions become origins of (position - 500) / 10 inches; the start-up positions
    // leave the centred view alone.
    auto* h = w.window.findChild<QScrollBar*>("SB_H");
    auto* v = w.window.findChild<QScrollBar*>("SB_V");
    ASSERT_TRUE(h && v);
    EXPECT_EQ(h->value(), 470);
    EXPECT_EQ(v->value(), 480);
    // (1000 - 500) / 10 gives an origin of 50.
    h->setValue(1000);
    EXPECT_DOUBLE_EQ(w.canvas->Origin.x(), 50);
    h->setValue(470);
    EXPECT_DOUBLE_EQ(w.canvas->Origin.x(), -3);
    v->setValue(490);
    // (490 - 500) / 10 gives -1.
    EXPECT_DOUBLE_EQ(w.canvas->Origin.y(), -1);

    // Every tool button must exist under its object name; the stream message names any that is
    // missing.
    for (const char* name : {"BTN_Des_Point", "BTN_Des_Line", "BTN_Des_Rect", "BTN_Des_Star",
                             "BTN_Des_Circle", "BTN_Des_Pic", "BTN_Des_Txt", "BTN_Des_Bcd"})
        EXPECT_NE(w.window.findChild<QToolButton*>(name), nullptr) << name;
    w.window.findChild<QToolButton*>("BTN_Des_Star")->click();
    EXPECT_EQ(w.canvas->CreateTool(), skSquarePolygon);
}
