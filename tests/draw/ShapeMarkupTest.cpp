/*
 * Checks the markup text that shapes write and read: the exact layout of a written rectangle and
 * round trips for each basic kind. It also covers lenient reading of damaged or partial text, and
 * conversion errors raised from construction. The last tests turn creation markup into a kind's
 * defaults and show that numbers are written the same way under a decimal-comma locale.
 */
#include "ShapeTestSupport.h"
#include "markup/StoredText.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

TEST(ShapeMarkup, RectangleWrittenExactly) {
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", -1.25, -0.5, 0.75, 0.5,
                              "<AdditionalProperty CornerRoundRatio='0.25'/>");
    // Lines end in CRLF with two-space indents, and attributes come in a fixed order. LineWidth is
    // a float written as a double to 15 significant digits, so 0.0104 shows its float rounding.
    EXPECT_EQ(
        r->MarkupText(),
        "<Rectangle>\r\n"
        "  <Figure Left='-1.25' Top='-0.5' Right='0.75' Bottom='0.5' Angle='0' "
        "LineWidth='0.0104000000283122' "
        "PenColor='0' BrushColor='16777215' PenAlpha='255' BrushAlpha='255' BrushMode='0' PenMode='0'/>\r\n"
        "  <AdditionalProperty CornerRoundRatio='0.25'/>\r\n"
        "</Rectangle>");
}

TEST(ShapeMarkup, EveryBasicKindRoundTripsThroughText) {
    TBaseCanvas canvas;
    const std::string fig = " Angle='-30' LineWidth='0.02' PenColor='255' BrushColor='65280' PenAlpha='12' "
                            "BrushAlpha='200' BrushMode='7' PenMode='3'";
    std::vector<std::unique_ptr<TBaseShape>> shapes;
    shapes.push_back(make<TLine>(canvas, "Line", 0, 0, 1.5, -2, {}, fig));
    shapes.push_back(make<TRectangle>(canvas, "Rectangle", -1, -1, 1, 1,
                                      "<AdditionalProperty CornerRoundRatio='0.1'/>", fig));
    shapes.push_back(make<TEllipse>(canvas, "Ellipse", -1, -1, 1, 1e-6, {}, fig));
    shapes.push_back(
        make<TSquarePolygon>(canvas, "SuqarePolygon", 0, 0, 1, 1,
                             "<AdditionalProperty CornerRoundRatio='0' Segments='7' Ratio='0.3'/>", fig));
    // The expected kind of each shape, in push order.
    const int kinds[] = {skLine, skRectangle, skEllipse, skSquarePolygon};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string text = shapes[i]->MarkupText();
        auto again = CreateShapeFromMarkup(text, &canvas);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Kind, kinds[i]);
        // Writing the shape that was read from the text must give identical text, so every field
        // survives the trip.
        EXPECT_EQ(again->MarkupText(), text);
        EXPECT_EQ(again->Angle, -30);
        EXPECT_EQ(again->BrushMode, 7);
        EXPECT_EQ(again->PenAlpha, 12);
    }
    auto* poly = static_cast<TSquarePolygon*>(shapes[3].get());
    EXPECT_EQ(poly->Segments, 7);
    EXPECT_FLOAT_EQ(poly->Ratio, 0.3f);
    // The float 1e-6 is written with 15 significant digits, in exponent form with a capital E.
    EXPECT_NE(shapes[2]->MarkupText().find("Bottom='9.99999997475243E-7'"), std::string::npos);
}

TEST(ShapeMarkup, ReaderLeniencyAndDefaults) {
    TBaseCanvas canvas;
    // Segments below 3 keep the default; no AdditionalProperty keeps ratio 0; no Figure keeps zeros.
    auto poly =
        make<TSquarePolygon>(canvas, "SuqarePolygon", 0, 0, 1, 1, "<AdditionalProperty Segments='2'/>");
    EXPECT_EQ(poly->Segments, 5);
    // A damaged count that would build an outline of billions of points is not taken either.
    poly = make<TSquarePolygon>(canvas, "SuqarePolygon", 0, 0, 1, 1,
                                "<AdditionalProperty Segments='2000000000'/>");
    EXPECT_EQ(poly->Segments, 5);
    auto rect = make<TRectangle>(canvas, "Rectangle", 0, 0, 1, 1);
    EXPECT_EQ(rect->CornerRoundRatio, 0);
    // An element with no Figure leaves the bounds null.
    auto empty = CreateShape<TRectangle>("<Rectangle></Rectangle>", &canvas);
    EXPECT_TRUE(empty->Bounds.isNull());
    // A break in the text keeps what came before it.
    auto broken =
        CreateShape<TEllipse>("<Ellipse><Figure Left='1' Top='2' Right='3' Bottom='4' Angle=5/>", &canvas);
    EXPECT_EQ(broken->Left, 1);
    EXPECT_EQ(broken->Bottom, 4);
    EXPECT_EQ(broken->Angle, 0);
    // Element names select classes exactly; the creation root names none.
    EXPECT_EQ(KindFromElementName(" SuqarePolygon "), skSquarePolygon);
    EXPECT_EQ(KindFromElementName("rectangle"), skNone);
    EXPECT_EQ(KindFromElementName("BaseShape"), skNone);
    EXPECT_EQ(CreateShapeFromMarkup("<BaseShape><Figure Left='0'/></BaseShape>", &canvas), nullptr);
}

TEST(ShapeMarkup, ValuesThatDoNotConvertRaiseFromTheConstructor) {
    TBaseCanvas canvas;
    struct Case {
        const char* figure;
        const char* message;
    } cases[] = {
        {"<Figure Left='1,5'/>", "'1,5' is not a valid floating point value"},
        {"<Figure Angle='1.5'/>", "'1.5' is not a valid integer value"},
        {"<Figure PenMode='x'/>", "'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.figure);
        try {
            // Each value fails its type: a decimal comma for a float, and a fraction or letters
            // for an integer. The error carries the exact message and escapes CreateShape.
            CreateShape<TRectangle>(std::string("<Rectangle>") + c.figure + "</Rectangle>", &canvas);
            ADD_FAILURE() << "no conversion error";
        } catch (const quill::markup::EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ShapeMarkup, CreationMarkupGivesToolDefaults) {
    TBaseCanvas canvas;
    const std::string rectTool = "<BaseShape>\r\n<Figure Left='0' Top='0' Right='1' Bottom='0.5' Angle='0' "
                                 "LineWidth='0.01'  />\r\n</BaseShape>\r\n";
    // The BaseShape root names no kind, so the kind argument decides the class. Attributes the
    // tool omits take the rectangle's defaults, and writing uses the class's own element name.
    auto r = CreateShapeFromMarkup(rectTool, &canvas, skRectangle);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, skRectangle);
    EXPECT_EQ(r->BrushColor, 16777215u);
    EXPECT_FLOAT_EQ(r->LineWidth, 0.01f);
    EXPECT_EQ(r->Bounds, QRectF(0, 0, 1, 0.5));
    EXPECT_NE(r->MarkupText().find("<Rectangle>"), std::string::npos);
}

TEST(ShapeMarkup, NumbersIgnoreADecimalCommaLocale) {
    // The current locale name is copied, because the pointer setlocale returns can be overwritten
    // by the next call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool haveLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TBaseCanvas canvas;
    auto r = make<TRectangle>(canvas, "Rectangle", -1.25, -0.5, 0.75, 0.5);
    const std::string text = r->MarkupText();
    auto again = CreateShapeFromMarkup(text, &canvas);
    // Both locales are put back right after writing and reading, before the checks run.
    QLocale::setDefault(previous);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_NE(text.find("Left='-1.25'"), std::string::npos);
    EXPECT_NE(text.find("LineWidth='0.0104000000283122'"), std::string::npos);
    EXPECT_EQ(again->Left, -1.25f);
    // The skip comes after the checks, so the Qt locale part is still tested when the C locale is
    // missing.
    if (!haveLocale)
        GTEST_SKIP()
            << "de_DE.UTF-8 is not generated on this machine; only the Qt default locale was switched";
}
