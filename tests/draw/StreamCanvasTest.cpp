/*
 * Saves, loads, pastes and reports on whole canvas streams, which hold the frame outline, the
 * shapes list and the enclosing Canvas tags. Tests build stream text from kFrame, fiveShapes and
 * the fixture's helpers, then load it with LoadCanvasText or LoadCanvasStream. They check the
 * shape count, frame size, view state, signals and LoadReport. The damaged-input cases cover a
 * conversion error, broken or unknown markup, blank text, truncation, deep nesting and values
 * holding markup characters, and each one checks that what was read before the damage survives.
 */
#include "CanvasTestSupport.h"
#include "draw/BarcodeShape.h"
#include "draw/DataBoundShapes.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

// Builds five 0.5 in rectangles at x = 0 to 4. Only index 2, the third, gets thirdExtra, which
// lets a test damage one shape in the middle.
std::string fiveShapes(const std::string& thirdExtra) {
    std::string s = "<Shapes>\r\n";
    for (int i = 0; i < 5; ++i)
        s += shapeMarkup("Rectangle", i, 0, i + 0.5, 0.5, i == 2 ? thirdExtra : std::string()) + "\r\n";
    return s + "</Shapes>\r\n";
}

// A four-point outline from (-2, -0.5) to (2, 0.5), which loads as a 4 x 1 in frame.
const std::string kFrame = "<Frame>\r\n<OutsideFigurePnts>\r\n<P0 X='-2' Y='-0.5' Typ='0'/>\r\n"
                           "<P1 X='2' Y='-0.5' Typ='1'/>\r\n<P2 X='2' Y='0.5' Typ='1'/>\r\n"
                           "<P3 X='-2' Y='0.5' Typ='129'/>\r\n</OutsideFigurePnts>\r\n</Frame>\r\n";

} // namespace

using CanvasStream = CanvasFixture;

TEST_F(CanvasStream, SavedTextHasTheFrameTheShapesAndATrailingOpenTag) {
    canvas.SetLabelFrame(0, QSizeF(3, 2), 0, 2, QSizeF(0, 0), 0);
    TBaseShape* r = addRect(-1, -0.5, 0.5, 0.5);
    TBaseShape* l = addLine(0, 0, 1, 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(canvas.SaveCanvasStream(buffer));
    // The saved text ends with a second open Canvas tag rather than a closing one, and puts CRLF
    // between the frame, each shape and the Shapes tags.
    const std::string expected = "<Canvas>\r\n" + canvas.FrameText() + "\r\n<Shapes>\r\n" + r->MarkupText() +
                                 "\r\n" + l->MarkupText() + "\r\n</Shapes>\r\n<Canvas>\r\n";
    EXPECT_EQ(buffer.data().toStdString(), expected);
    // ShapesText holds the same shapes section without the final CRLF.
    EXPECT_EQ(canvas.ShapesText(),
              "<Shapes>\r\n" + r->MarkupText() + "\r\n" + l->MarkupText() + "\r\n</Shapes>");
}

TEST_F(CanvasStream, RoundTripRestoresFrameShapesAndOrder) {
    canvas.SetLabelFrame(1, QSizeF(4, 2.5), 0, 0, QSizeF(1, 0.5), 0.25f);
    addRect(-1, -0.5, 0.5, 0.5, " Angle='-30' BrushMode='7'");
    addLine(0, 0, 1, 1);
    canvas.AddShapeFromMarkup(skSquarePolygon, shapeMarkup("SuqarePolygon", 1, -1, 1.5, -0.5, {},
                                                           "<AdditionalProperty Segments='7'/>"));
    canvas.SetViewScale(2);
    const std::string first = canvas.CanvasStreamText();

    // other starts with a different zoom, control size and an ellipse, so the checks below show
    // that loading replaces all of them.
    TBaseCanvas other;
    other.PixelsPerInch = 96;
    other.SetControlSize(QSize(685, 402));
    other.SetViewScale(3);
    other.AddShapeFromMarkup(skEllipse, shapeMarkup("Ellipse", 0, 0, 1, 1));
    ASSERT_TRUE(other.LoadCanvasText(first));
    ASSERT_EQ(other.ShapeCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(other.ShapeAt(i)->MarkupText(), canvas.ShapeAt(i)->MarkupText());
    EXPECT_EQ(other.FrameBounds, canvas.FrameBounds);
    EXPECT_FALSE(other.FrameRegion.contains(QPointF(0, 0))); // the hole came along
    // Loading clears the view: zoom 1, centred on the new frame, nothing selected.
    EXPECT_EQ(other.ViewScale, 1.0f);
    EXPECT_EQ(other.LabelToScreen(QPointF(0, 0)), QPointF(335.5, 194));
    EXPECT_EQ(other.SelectedCount(), 0);
    EXPECT_EQ(other.CurrentIndex, -1);
    EXPECT_TRUE(other.ShapesText().empty());

    // The frame text is now the writer's indented form; from there on the text is stable.
    const std::string second = other.CanvasStreamText();
    EXPECT_NE(second.find("<Frame>\r\n  <OutsideFigurePnts>\r\n    <P0 "), std::string::npos);
    // A third load and save of the indented text gives back the same text, so the form settles
    // after one pass.
    TBaseCanvas third;
    ASSERT_TRUE(third.LoadCanvasText(second));
    EXPECT_EQ(third.CanvasStreamText(), second);
}

TEST_F(CanvasStream, AClosingCanvasTagReadsTheSame) {
    const std::string body = "<Canvas>\r\n" + kFrame + fiveShapes({});
    for (const std::string& ending :
         {std::string("<Canvas>\r\n"), std::string("</Canvas>\r\n"), std::string()}) {
        SCOPED_TRACE(ending);
        // The same canvas is reloaded on each pass, so each load must replace the five shapes
        // rather than add to them.
        ASSERT_TRUE(canvas.LoadCanvasText(body + ending));
        EXPECT_EQ(canvas.ShapeCount(), 5);
        EXPECT_FLOAT_EQ(canvas.FrameWidth, 4);
        EXPECT_FLOAT_EQ(canvas.FrameHeight, 1);
    }
}

TEST_F(CanvasStream, AConversionErrorInTheThirdShapeKeepsTheFrameAndTheFirstTwo) {
    QBuffer buffer;
    buffer.setData(
        QByteArray::fromStdString("<Canvas>\r\n" + kFrame + fiveShapes(" Angle='30.5'") + "<Canvas>\r\n"));
    buffer.open(QIODevice::ReadOnly);
    // The signal is counted over the whole load, so the rectangles added while reading raise no
    // repaint of their own.
    SignalCount repaints(&canvas, &TBaseCanvas::RepaintRequested);
    EXPECT_FALSE(canvas.LoadCanvasStream(buffer));
    EXPECT_EQ(canvas.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 4);
    EXPECT_FALSE(canvas.Loading());
    EXPECT_EQ(repaints.count(), 1); // one repaint, at the end
}

TEST_F(CanvasStream, UnknownElementsAreSkipped) {
    // Neither the Hexagon nor the BaseShape element becomes a shape, so only the two rectangles
    // load and the second one sits at index 1.
    const std::string text = "<Canvas>\r\n" + kFrame + "<Shapes>\r\n" + shapeMarkup("Rectangle", 0, 0, 1, 1) +
                             "\r\n<Hexagon Sides='6'/>\r\n" + shapeMarkup("BaseShape", 0, 0, 1, 1) + "\r\n" +
                             shapeMarkup("Rectangle", 1, 1, 2, 2) + "\r\n</Shapes>\r\n<Canvas>\r\n";
    ASSERT_TRUE(canvas.LoadCanvasText(text));
    ASSERT_EQ(canvas.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(canvas.ShapeAt(1)->Left, 1);
}

TEST_F(CanvasStream, ABlankStreamChangesNothing) {
    addRect(0, 0, 1, 1);
    const std::string frame = canvas.FrameText();
    // Both an empty string and whitespace with line breaks count as nothing to read: the load
    // returns false, and the shape and frame from before stay.
    for (const char* text : {"", "  \r\n\t \r\n"}) {
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        EXPECT_FALSE(canvas.LoadCanvasText(text));
        EXPECT_EQ(canvas.ShapeCount(), 1);
        EXPECT_EQ(canvas.FrameText(), frame);
        EXPECT_FALSE(canvas.Loading());
    }
}

TEST_F(CanvasStream, ABreakInTheTextKeepsWhatCameBefore) {
    // The reader stops at the broken attribute; the stream still counts as read.
    const std::string text = "<Canvas>\r\n" + kFrame + "<Shapes>\r\n" + shapeMarkup("Rectangle", 0, 0, 1, 1) +
                             "\r\n<Rectangle><Figure Left='1' Top=2/></Rectangle>\r\n" +
                             shapeMarkup("Rectangle", 1, 1, 2, 2) + "\r\n</Shapes>\r\n<Canvas>\r\n";
    EXPECT_TRUE(canvas.LoadCanvasText(text));
    // Top=2 has no quotes. Whether the rectangle after it is read is left open, so either count
    // passes, but the first rectangle stays first.
    EXPECT_GE(canvas.ShapeCount(), 1);
    EXPECT_LE(canvas.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(canvas.ShapeAt(0)->Right, 1);
}

TEST_F(CanvasStream, AStreamWithoutFrameKeepsTheOldOutline) {
    ASSERT_TRUE(canvas.LoadCanvasText("<Canvas>\r\n" + fiveShapes({}) + "<Canvas>\r\n"));
    EXPECT_EQ(canvas.ShapeCount(), 5);
    // The width of 3 from before the load stays, even though FrameText is then empty.
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 3);
    EXPECT_TRUE(canvas.FrameText().empty());
}

TEST_F(CanvasStream, AWriteFailureReportsFalse) {
    QBuffer closed; // not open: every write fails
    EXPECT_FALSE(canvas.SaveCanvasStream(closed));
}

TEST_F(CanvasStream, EveryTruncationOfAStreamReadsWithoutHarm) {
    canvas.SetLabelFrame(0, QSizeF(3, 2), 0.2f, 1, QSizeF(1, 0.5), 0);
    addRect(-1, -0.5, 0.5, 0.5, " Angle='30'");
    addLine(0, 0, 1, 1);
    canvas.AddShapeFromMarkup(
        skText, shapeMarkup("Text", 0, 0, 1, 0.5, " BrushColor='0'",
                            "<DataProperty DataValue='A b' DataExpression='' DataOrigin='0'/>"));
    const std::string full = canvas.CanvasStreamText();
    // Each prefix whose length is a multiple of 5 is loaded into a fresh canvas. The result is
    // ignored and only the state afterwards is checked.
    for (std::size_t n = 0; n <= full.size(); n += 5) {
        SCOPED_TRACE(n);
        TBaseCanvas other;
        other.LoadCanvasText(full.substr(0, n));
        EXPECT_FALSE(other.Loading());
        EXPECT_LE(other.ShapeCount(), 3);
        QImage image;
        other.Paint(image); // whatever was read can be drawn
    }
}

TEST_F(CanvasStream, ValuesTheAttributeFormCannotHoldComeBackThroughSaveAndPaste) {
    // Each value sits in a barcode's value, a text's value and expression and a barcode's add-on,
    // with a rectangle above them: nothing is lost on the way through the stream or the clipboard.
    const QString values[] = {
        QStringLiteral("Price > 10"), QStringLiteral("5' 3\" tall"),    QStringLiteral("<b>'\"</b>"),
        QStringLiteral(" x ]]> y "),  QStringLiteral("two\r\nlines >"),
    };
    // The values carry '>', both quote marks, a tag, the ]]> sequence and a CRLF.
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        TBaseCanvas source;
        source.AddShapeFromMarkup(skBarcode, "<Barcode><Figure Left='0' Top='0' Right='1' Bottom='1'/>"
                                             "<BarcodeProperty BarType='CODE128'/></Barcode>");
        source.AddShapeFromMarkup(skText, "<Text><Figure Left='0' Top='1' Right='1' Bottom='2'/></Text>");
        source.AddShapeFromMarkup(skRectangle, shapeMarkup("Rectangle", 1, 1, 2, 2));
        auto* barcode = static_cast<TxBarcode*>(source.ShapeAt(0));
        auto* text = static_cast<TText*>(source.ShapeAt(1));
        barcode->SetBarType(quill::barcode::bcEAN_13);
        barcode->SetDataValue(value);
        // The braced fields go in order, putting value in the expression and 12 in the value, as
        // the checks below read them.
        barcode->SetAddOnItem({1, value, QStringLiteral("12"), 3}); // a column name as expression
        text->SetDataValue(value);
        text->SetDataExpression(value);

        TBaseCanvas opened;
        ASSERT_TRUE(opened.LoadCanvasText(source.CanvasStreamText()));
        EXPECT_EQ(opened.LoadReport(), "");
        // Every shape is selected so that BuildClipboardText copies all three for the paste round
        // trip.
        for (int i = 0; i < source.ShapeCount(); ++i)
            source.ShapeAt(i)->Selected = true;
        TBaseCanvas pasted;
        ASSERT_TRUE(pasted.PasteText(source.BuildClipboardText()));
        EXPECT_EQ(pasted.LoadReport(), "");
        for (TBaseCanvas* back : {&opened, &pasted}) {
            ASSERT_EQ(back->ShapeCount(), 3);
            const auto* b = static_cast<const TxBarcode*>(back->ShapeAt(0));
            const auto* t = static_cast<const TText*>(back->ShapeAt(1));
            EXPECT_EQ(b->DataValue, value);
            EXPECT_EQ(b->AddOnItem.Expression, value);
            EXPECT_EQ(b->AddOnItem.Value, QStringLiteral("12"));
            EXPECT_EQ(t->DataValue, value);
            EXPECT_EQ(t->DataExpression, value);
            // The rectangle after the two data shapes must match exactly, which shows the text did
            // not end early.
            EXPECT_EQ(back->ShapeAt(2)->MarkupText(), source.ShapeAt(2)->MarkupText());
        }
    }
}

TEST_F(CanvasStream, ALoadThatLosesShapesSaysHowManyAndWhich) {
    // As older programs wrote a value with '>': the tag ends inside the value, the barcode keeps its
    // defaults from there on and the shapes after it are gone.
    const std::string broken = "<Barcode>\r\n  <Figure Left='0' Top='0' Right='1' Bottom='1'/>\r\n"
                               "  <DataProperty DataValue='Price > 10' DataExpression='' DataOrigin='0'/>\r\n"
                               "</Barcode>";
    // The four shapes are a rectangle, the broken barcode, an ellipse and a rectangle. The report
    // numbers them from 1, names the damaged one and gives the missing range.
    const std::string text = "<Canvas>\r\n" + kFrame + "<Shapes>\r\n" + shapeMarkup("Rectangle", 0, 0, 1, 1) +
                             "\r\n" + broken + "\r\n" + shapeMarkup("Ellipse", 0, 0, 1, 1) + "\r\n" +
                             shapeMarkup("Rectangle", 0, 0, 1, 1) + "\r\n</Shapes>\r\n<Canvas>\r\n";
    EXPECT_TRUE(canvas.LoadCanvasText(text));
    EXPECT_EQ(canvas.ShapeCount(), 2);
    EXPECT_EQ(canvas.LoadReport(),
              "The label could not be read completely: shape 2 (Barcode) is damaged and "
              "keeps its defaults from the damage on; 2 shapes are missing (shape 3 to 4: "
              "Ellipse, Rectangle).");
    // A whole stream reports nothing.
    TBaseCanvas whole;
    EXPECT_TRUE(whole.LoadCanvasText(canvas.CanvasStreamText()));
    EXPECT_EQ(whole.LoadReport(), "");
    // A conversion error names the shape and what it took with it.
    const std::string bad = "<Canvas>\r\n" + kFrame + fiveShapes(" Angle='30.5'") + "<Canvas>\r\n";
    EXPECT_FALSE(whole.LoadCanvasText(bad));
    // rfind with position 0 tests that the report starts with this text.
    EXPECT_EQ(whole.LoadReport().rfind("The label could not be read completely: shape 3 (Rectangle) holds a "
                                       "value that cannot be read",
                                       0),
              0u)
        << whole.LoadReport();
    EXPECT_NE(whole.LoadReport().find("it and the 2 shapes after it are missing (Rectangle, Rectangle)"),
              std::string::npos)
        << whole.LoadReport();
}

TEST_F(CanvasStream, DeeplyNestedStreamsOpenQuicklyWithTheShapesBeforeTheDepth) {
    // The second rectangle's element never closes, 200000 nested a tags follow, and no closing
    // Shapes or Canvas tags come after them.
    std::string text = "<Canvas>\r\n" + kFrame + "<Shapes>\r\n" + shapeMarkup("Rectangle", 0, 0, 1, 1) +
                       "\r\n<Rectangle>\r\n";
    for (int i = 0; i < 200'000; ++i)
        text += "<a>";
    EXPECT_TRUE(canvas.LoadCanvasText(text));
    // The rectangle whose element holds the nesting is still counted, beside the first one.
    EXPECT_EQ(canvas.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 4);
}

TEST_F(CanvasStream, PolygonsBeyondThePanelsSegmentsKeepTheDefault) {
    const struct {
        const char* segments;
        int expected;
    } cases[] = {{"999", 999}, {"1000", 5}, {"100000", 5}, {"2", 5}, {"3", 3}};
    // Of these cases, 3 and 999 are kept, while 2, 1000 and 100000 leave the polygon's default of
    // 5 segments.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        auto shape = CreateShapeFromMarkup(
            "<SuqarePolygon><Figure Left='0' Top='0' Right='1' Bottom='1'/><AdditionalProperty Segments='" +
                std::string(c.segments) + "'/></SuqarePolygon>",
            &canvas);
        EXPECT_EQ(static_cast<TSquarePolygon*>(shape.get())->Segments, c.expected);
    }
}
