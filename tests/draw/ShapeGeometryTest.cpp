/*
 * Exercises shape geometry on rectangles, ellipses, lines and polygons built by make on a
 * TBaseCanvas, with coordinates in inches and y growing downward. Covered are angle normalising,
 * handle hit-testing and the action each handle gives, and resizing that keeps the opposite side
 * fixed. Further tests check setter ranges, visual extents measured against the frame, hit zones
 * and polygon outlines. The last tests cover path point conversion, arcs and ArgbColor.
 */
#include "ShapeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

TEST(ShapeGeometry, SetAngleKeepsSignAndAlwaysMarksModified) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", 0, 0, 2, 1);
    int repaints = 0;
    QObject::connect(&canvas, &TBaseCanvas::RepaintRequested, [&] { ++repaints; });
    // 370 reduces to 10, while -30 stays negative rather than becoming 330.
    r->SetAngle(370);
    EXPECT_EQ(r->Angle, 10);
    r->SetAngle(-30);
    EXPECT_EQ(r->Angle, -30);
    // Setting the same angle again still marks the canvas and repaints, so three calls give three
    // repaints.
    canvas.SetModified(false);
    r->SetAngle(-30);
    EXPECT_EQ(r->Angle, -30);
    EXPECT_TRUE(canvas.Modified());
    EXPECT_EQ(repaints, 3);
}

TEST(ShapeGeometry, NewShapeDeselectsTheOthers) {
    TBaseCanvas canvas;
    // AppendShape selects and focuses the shape it adds and clears those flags on the others.
    // ListIndex is its position, 1 for the second shape.
    auto* a = canvas.AppendShape(make<TRectangle>(canvas, "Rectangle", 0, 0, 1, 1));
    EXPECT_TRUE(a->Selected && a->Focused);
    auto* b = canvas.AppendShape(make<TEllipse>(canvas, "Ellipse", 0, 0, 1, 1));
    EXPECT_FALSE(a->Selected || a->Focused);
    EXPECT_TRUE(b->Selected && b->Focused);
    EXPECT_EQ(b->ListIndex, 1);
}

TEST(ShapeGeometry, HandleActionsFollowTheAngle) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", 0, 0, 2, 1);
    struct Case {
        int angle;
        int handle;
        int action;
    } cases[] = {
        {0, 0, 3}, {45, 0, 4}, {0, 7, 11},  {45, 7, 11},  {-90, 7, 11},
        {0, 4, 7}, {90, 0, 5}, {-45, 0, 3}, {-90, 0, 10},
    };
    // For the corner handle 0 the action changes with the angle: 3 at 0 and -45 degrees, 4 at 45,
    // 5 at 90 and 10 at -90. Handle 7 gives 11 at every angle tried, and the index always equals
    // the handle hit.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " handle " << c.handle);
        r->SetAngle(c.angle);
        const QPointF p = r->HandlePoints()[static_cast<std::size_t>(c.handle)];
        const THandleResult h = r->HandleAt(p);
        EXPECT_EQ(h.Action, c.action);
        EXPECT_EQ(h.Index, c.handle);
    }
}

TEST(ShapeGeometry, HandleReachIsASixteenthSquareAtEveryZoom) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", 0, 0, 2, 1);
    for (float zoom : {0.5f, 1.0f, 4.0f}) {
        // Handle 2 is the top-right corner (2, 0). Its reach is a square 1/16 in wide in canvas
        // units, whatever ViewScale is: an offset of 1/32 = 0.03125 on both axes still hits, while
        // 0.032 misses.
        canvas.ViewScale = zoom;
        EXPECT_EQ(r->HandleIndexAt(QPointF(2 + 1.0 / 32, -1.0 / 32)), 2);
        EXPECT_EQ(r->HandleIndexAt(QPointF(2 + 0.032, 0)), -1);
    }
    // Outside the body, a handle still hits while selected, and not otherwise.
    EXPECT_TRUE(r->HitTest(QPointF(-0.03, -0.03)));
    r->Selected = false;
    EXPECT_FALSE(r->HitTest(QPointF(-0.03, -0.03)));
    // A point far away gives haNone, and a point inside the body gives haBody.
    EXPECT_EQ(r->HandleAt(QPointF(5, 5)).Action, haNone);
    EXPECT_EQ(r->HandleAt(QPointF(1, 0.5)).Action, haBody);
}

TEST(ShapeGeometry, PointerAngle) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", -1, -1, 1, 1);
    // Angles are taken around the centre (0, 0) and counted from the left: up is 90, right 180,
    // down 270. A point 0.0175 left or right of straight up is about one degree off, giving 89 or
    // 91; the centre itself gives 0.
    EXPECT_EQ(r->PointerAngle(QPointF(-1, 0)), 0);
    EXPECT_EQ(r->PointerAngle(QPointF(0, -1)), 90);
    EXPECT_EQ(r->PointerAngle(QPointF(1, 0)), 180);
    EXPECT_EQ(r->PointerAngle(QPointF(0, 1)), 270);
    EXPECT_EQ(r->PointerAngle(QPointF(-0.0175, -1)), 89);
    EXPECT_EQ(r->PointerAngle(QPointF(0.0175, -1)), 91);
    EXPECT_EQ(r->PointerAngle(QPointF(0, 0)), 0);
}

TEST(ShapeGeometry, ResizeKeepsTheFixedSideOnScreen) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", 0, 0, 2, 1);
    // Handle 3, the right edge, changes only the width and ignores y. Corner handles 4 and 0 take
    // both coordinates. Dragging handle 0 to (3, 2), past the fixed corner (2, 1), still yields a
    // positive 1 by 1 rectangle.
    EXPECT_EQ(r->ResizeRect(3, QPointF(3, 0.2)), QRectF(0, 0, 3, 1));
    EXPECT_EQ(r->ResizeRect(4, QPointF(3, 2)), QRectF(0, 0, 3, 2));
    EXPECT_EQ(r->ResizeRect(0, QPointF(3, 2)), QRectF(2, 1, 1, 1));

    // Rotated: after laying the result out again at the angle, the opposite corner stays put.
    r->SetAngle(30);
    const auto before = r->HandlePoints();
    // The result is rebuilt as a new rectangle at the same 30 degrees, so the checks compare
    // laid-out handle points rather than the unrotated rectangle returned.
    const QRectF moved = r->ResizeRect(4, before[4] + QPointF(0.4, 0.3));
    auto again = make<TRectangle>(canvas, "Rectangle", moved.left(), moved.top(), moved.right(),
                                  moved.bottom(), {}, " Angle='30'");
    EXPECT_NEAR(again->HandlePoints()[0].x(), before[0].x(), 1e-5);
    EXPECT_NEAR(again->HandlePoints()[0].y(), before[0].y(), 1e-5);
    EXPECT_NEAR(again->HandlePoints()[4].x(), before[4].x() + 0.4, 1e-5);

    // Edge drag of a rotated shape moves only that edge, perpendicular to itself.
    const QRectF edge = r->ResizeRect(3, before[3] + QPointF(10, 10));
    auto e = make<TRectangle>(canvas, "Rectangle", edge.left(), edge.top(), edge.right(), edge.bottom(), {},
                              " Angle='30'");
    // The (10, 10) drag has a component along the edge, yet the height stays 1 and the other sides
    // stay where they were.
    EXPECT_NEAR(e->Bounds.height(), 1.0, 1e-5);
    EXPECT_NEAR(e->HandlePoints()[0].x(), before[0].x(), 1e-5);
    EXPECT_NEAR(e->HandlePoints()[6].y(), before[6].y(), 1e-5);
}

TEST(ShapeGeometry, SettersAndTheirRanges) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", 0, 0, 2, 1);
    // A percentage maps onto 0 to 255: 50 gives 128 after rounding 127.5, and 100 gives 255.
    // BrushAlphaPercent maps back to 50.
    r->SetBrushAlphaPercent(50);
    EXPECT_EQ(r->BrushAlpha, 128);
    EXPECT_EQ(r->BrushAlphaPercent(), 50);
    r->SetPenAlphaPercent(100);
    EXPECT_EQ(r->PenAlpha, 255);
    // An out-of-range value is ignored, not clamped: PenMode 5 leaves 3, and corner ratio 0.6
    // leaves 0.5.
    r->SetPenMode(3);
    r->SetPenMode(5);
    EXPECT_EQ(r->PenMode, 3);
    r->SetCornerRoundRatio(0.5f);
    r->SetCornerRoundRatio(0.6f);
    EXPECT_EQ(r->CornerRoundRatio, 0.5f);

    auto p = make<TSquarePolygon>(canvas, "SuqarePolygon", 0, 0, 1, 1);
    // Segments below 3 keep the previous 5. Ratios 0 and 1.5 leave 0.5, while 1 is accepted, so
    // the ratio range excludes 0 and includes 1.
    p->SetSegments(2);
    EXPECT_EQ(p->Segments, 5);
    p->SetRatio(0);
    p->SetRatio(1.5f);
    EXPECT_EQ(p->Ratio, 0.5f);
    p->SetRatio(1);
    EXPECT_EQ(p->Ratio, 1.0f);
}

TEST(ShapeGeometry, VisualExtent) {
    TBaseCanvas canvas;
    canvas.FrameWidth = 4;
    canvas.FrameHeight = 2;
    // Visual positions are measured from the frame's top-left, half a frame away from the origin.
    // The 90 degree ellipse spans x -0.5 to 0.5 and y -1 to 1, so its left is -0.5 + 4/2 = 1.5 and
    // its top is -1 + 2/2 = 0.
    auto e = make<TEllipse>(canvas, "Ellipse", -1, -0.5, 1, 0.5, {}, " Angle='90'");
    EXPECT_NEAR(e->VisualWidth(), 1, 1e-6);
    EXPECT_NEAR(e->VisualHeight(), 2, 1e-6);
    EXPECT_NEAR(e->VisualLeft(), 1.5, 1e-6);
    EXPECT_NEAR(e->VisualTop(), 0, 1e-6);

    auto r = make<TRectangle>(canvas, "Rectangle", 0, 0, 1, 1, {}, " Angle='45'");
    EXPECT_NEAR(r->VisualWidth(), std::sqrt(2.0), 1e-5);
    // On a rotated shape a new visual width rescales both sides: doubling the diagonal of sqrt 2
    // turns the 1 by 1 bounds into 2 by 2.
    r->SetVisualWidth(2 * std::sqrt(2.0f));
    EXPECT_NEAR(r->Bounds.width(), 2, 1e-5);
    EXPECT_NEAR(r->Bounds.height(), 2, 1e-5); // rotated shapes scale proportionally
    r->SetVisualLeft(0.25f);
    EXPECT_NEAR(r->VisualLeft(), 0.25, 1e-5);

    auto flat = make<TRectangle>(canvas, "Rectangle", 0, 0, 0, 1);
    // A zero width cannot be scaled, so the flat rectangle stays zero wide.
    flat->SetVisualWidth(3);
    EXPECT_EQ(flat->Bounds.width(), 0);

    // The line is given with its right end first. Its height of 0.5004 rounds to 0.5, and its left
    // is -0.5 + 2 = 1.5.
    auto l = make<TLine>(canvas, "Line", 0.5, 0.25, -0.5, 0.7504);
    EXPECT_FLOAT_EQ(l->VisualHeight(), 0.5f); // rounded to 0.001
    EXPECT_FLOAT_EQ(l->VisualLeft(), 1.5f);
    EXPECT_FLOAT_EQ(l->VisualWidth(), 1.0f);
    // Bottom is 1.75, the visual top 0.25 + 1 plus the rounded height 0.5, not the exact 1.7504.
    const QRectF vb = l->UpdateVisualBounds();
    EXPECT_NEAR(vb.bottom(), 1.75, 1e-6);
}

TEST(ShapeGeometry, LineHitZoneAndEnds) {
    TBaseCanvas canvas;
    auto l = make<TLine>(canvas, "Line", 0, 0, 2, 0);
    // On this 2 in line the hit band reaches 0.07 off the line but not 0.08.
    EXPECT_TRUE(l->HitTest(QPointF(1, 0.07)));
    EXPECT_FALSE(l->HitTest(QPointF(1, 0.08)));
    EXPECT_EQ(l->GrabbedEnd, -1);
    // A hit near the first end records it in GrabbedEnd, which was -1 before.
    EXPECT_TRUE(l->HitTest(QPointF(0.03, 0.03)));
    EXPECT_EQ(l->GrabbedEnd, 0);
    const THandleResult h = l->HandleAt(QPointF(2.01, -0.02));
    EXPECT_EQ(h.Action, haLineEnd);
    EXPECT_EQ(h.Index, 1);
    // Moving end 1 to (3, 1), with end 0 still at the origin, gives bounds 0, 0, 3, 1.
    l->MoveLineEnd(QPointF(3, 1));
    EXPECT_EQ(l->Bounds, QRectF(0, 0, 3, 1));
    // MoveBy returns true even for a zero offset.
    EXPECT_TRUE(l->MoveBy(0, 0));

    // A horizontal line is caught by a band touching it from above within half its scaled width.
    auto flat = make<TLine>(canvas, "Line", 0, 1, 2, 1, {}, " LineWidth='0.02'");
    // Half of the width 0.02 is 0.01. The first band ends at 0.9905, which is 0.0095 above the
    // line at y 1, and hits; the second ends at 0.985, 0.015 away, and misses.
    EXPECT_TRUE(flat->IntersectsArea(QRectF(0.5, 0.95, 0.5, 0.0405)));
    EXPECT_FALSE(flat->IntersectsArea(QRectF(0.5, 0.9, 0.5, 0.085)));
}

TEST(ShapeGeometry, AreaAndBoundsIntersection) {
    TBaseCanvas canvas;
    auto e = make<TEllipse>(canvas, "Ellipse", 0, 0, 2, 2);
    // Bounds tests need overlap of positive area, so sharing only the edge x = 2 fails. Area tests
    // use the outline instead: (1.8, 1.8) lies about 1.13 from the centre (1, 1), outside the
    // radius of 1.
    EXPECT_TRUE(e->IntersectsBounds(QRectF(1.9, 1.9, 1, 1)));
    EXPECT_FALSE(e->IntersectsBounds(QRectF(2, 0, 1, 1)));       // touching edge only
    EXPECT_FALSE(e->IntersectsArea(QRectF(1.8, 1.8, 0.1, 0.1))); // the ellipse's corner is empty
    EXPECT_TRUE(e->IntersectsArea(QRectF(0.9, 0.9, 0.1, 0.1)));
}

TEST(ShapeGeometry, PolygonOutlines) {
    TBaseCanvas canvas;
    auto star = make<TSquarePolygon>(canvas, "SuqarePolygon", 0, 0, 1, 1);
    // The default five segments give ten alternating points, and the outline is stretched to the 0
    // to 1 box.
    ASSERT_EQ(star->Outline.elementCount(), 11); // ten points and the closing line
    EXPECT_NEAR(star->Outline.controlPointRect().left(), 0, 1e-9);
    EXPECT_NEAR(star->Outline.controlPointRect().right(), 1, 1e-9);
    EXPECT_NEAR(star->Outline.controlPointRect().bottom(), 1, 1e-9);
    // One outer point at the top, in the middle.
    bool apex = false;
    for (int i = 0; i < star->Outline.elementCount(); ++i) {
        const auto el = star->Outline.elementAt(i);
        apex = apex || (std::abs(el.y) < 1e-9 && std::abs(el.x - 0.5) < 1e-9);
    }
    EXPECT_TRUE(apex);

    auto tri = make<TSquarePolygon>(canvas, "SuqarePolygon", 0, 0, 1, 1,
                                    "<AdditionalProperty Segments='3' Ratio='0.9'/>");
    // Three points plus the closing element; the 0.9 ratio does not shrink the box.
    ASSERT_EQ(tri->Outline.elementCount(), 4);
    // Apex at the top centre whatever the ratio; the base fills the bottom edge.
    const QRectF box = tri->Outline.controlPointRect();
    EXPECT_NEAR(box.width(), 1, 1e-9);
    EXPECT_NEAR(box.height(), 1, 1e-9);
    int atTop = 0;
    for (int i = 0; i < 3; ++i) {
        const auto el = tri->Outline.elementAt(i);
        if (std::abs(el.y) < 1e-9) {
            ++atTop;
            EXPECT_NEAR(el.x, 0.5, 1e-9);
        }
    }
    EXPECT_EQ(atTop, 1);
}

TEST(DrawSurface, PathPointTypesAndArcs) {
    QPainterPath rect;
    rect.addRect(QRectF(-1.5, -1, 3, 2));
    // Each point carries a type: ptStart for the first, ptLine for the rest, with ptCloseSubpath
    // added on the last. PathFromPoints rebuilds a path with the same four points.
    const auto pts = PathPoints(rect);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].point, QPointF(-1.5, -1));
    EXPECT_EQ(pts[0].type, ptStart);
    EXPECT_EQ(pts[1].type, ptLine);
    EXPECT_EQ(pts[3].type, ptLine | ptCloseSubpath);
    EXPECT_EQ(PathPoints(PathFromPoints(pts)).size(), 4u);

    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, 2, 1));
    const auto e = PathPoints(ellipse);
    // An ellipse is a start point plus four cubic curves of three points each, 1 + 12 = 13, and
    // the last point is flagged as closing.
    ASSERT_EQ(e.size(), 13u);
    EXPECT_EQ(e[12].type, ptBezier | ptCloseSubpath);
    EXPECT_EQ(PathFromPoints(e).boundingRect(), ellipse.boundingRect());

    // Clockwise in y-down space: from 0 degrees a quarter sweep ends at the bottom of the box.
    QPainterPath arc;
    AddArc(arc, QRectF(0, 0, 2, 2), 0, 90);
    // The arc starts at (2, 1), and a clockwise quarter ends at (1, 2).
    EXPECT_NEAR(arc.currentPosition().x(), 1, 1e-9);
    EXPECT_NEAR(arc.currentPosition().y(), 2, 1e-9);
}

TEST(DrawSurface, ArgbFromWindowsColour) {
    // The low byte gives red, the next byte green and the third blue; alpha comes from the first
    // argument.
    const QColor c = ArgbColor(128, 0x00332211);
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0x22);
    EXPECT_EQ(c.blue(), 0x33);
    EXPECT_EQ(c.alpha(), 128);
}
