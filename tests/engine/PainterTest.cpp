/*
 * Tests Rect geometry and the Painter's shapes on the fixture's screen: rectangles with per-side
 * borders, frames, filled polygons and rounded rectangles. PainterTest sets a red pen and a green
 * fill on the engine, and Picture turns an area of the canvas into one character per pixel so a
 * whole shape can be compared as text. The polygon tests switch the pen off to see the fill alone,
 * and check where the scanline fill stops, how shared vertices are counted and that coordinates
 * outside the supported range are not filled.
 */
#include <gtest/gtest.h>

#include "gui/engine/DrawingScratch.h"
#include "gui/engine/Painter.h"
#include "tests/engine/EngineFixture.h"

using gui::ColourNone;
using gui::Painter;
using gui::Point;
using gui::Rect;

TEST(RectTest, GeometryAndIntersections) {
    // Rect takes left, top, width and height; its right and bottom edges are inclusive, so width 5
    // from 10 ends at 14.
    const Rect r(10, 20, 5, 3);
    EXPECT_EQ(r, Rect::FromEdges(10, 20, 14, 22));
    EXPECT_EQ(r.Width(), 5);
    EXPECT_EQ(r.Height(), 3);
    EXPECT_TRUE(Rect().IsNull());
    EXPECT_FALSE(r.IsNull());

    struct Case {
        Rect a, b, expected;
    };
    // With inclusive edges, 9 and 10 do not overlap, and a null rectangle intersects nothing;
    // every case is checked both ways round.
    const Case cases[] = {
        {Rect::FromEdges(0, 0, 9, 9), Rect::FromEdges(5, 5, 20, 20), Rect::FromEdges(5, 5, 9, 9)},
        {Rect::FromEdges(0, 0, 9, 9), Rect::FromEdges(10, 0, 19, 9), Rect()},
        {Rect::FromEdges(0, 0, 9, 9), Rect(), Rect()},
        // Reversed bounds are put in order first.
        {Rect::FromEdges(9, 9, 0, 0), Rect::FromEdges(2, 3, 4, 5), Rect::FromEdges(2, 3, 4, 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rect::Intersect(c.a, c.b), c.expected);
        EXPECT_EQ(Rect::Intersect(c.b, c.a), c.expected);
    }

    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 22));
    EXPECT_FALSE(r.Contains(15, 22));
    // Containment puts reversed edges in order too.
    EXPECT_TRUE(Rect::FromEdges(14, 22, 10, 20).Contains(12, 21));

    EXPECT_EQ(r.AnchorPoint(0, 0), Point(10, 20));
    // The fractions of the width and height are added to the left and top: 10 + 0.5 * 5 gives 12
    // and 20 + 0.5 * 3 gives 21.
    EXPECT_EQ(r.AnchorPoint(0.5f, 0.5f), Point(12, 21));
    EXPECT_EQ(r.AnchorPoint(1, 1), Point(15, 23));  // just past the far edges
    // The sum is truncated toward zero: -10 + 0.25 * 10 = -7.5 becomes -7, not -8.
    EXPECT_EQ(Rect::FromEdges(-10, -10, -1, -1).AnchorPoint(0.25f, 0.25f), Point(-7, -7));
}

class PainterTest : public EngineFixture {
protected:
    // RGB565 forms of the fixture's 0xFFFF0000 pen and 0xFF00FF00 fill.
    static constexpr gui::Pixel kPen = 0xF800;
    static constexpr gui::Pixel kFill = 0x07E0;

    PainterTest() {
        engine.SetPenColour(0xFFFF0000);
        engine.SetFillColour(0xFF00FF00);
    }

    // One character a pixel: P pen, F fill, . untouched.
    std::string Picture(const Rect& area) {
        std::string out;
        for (int y = area.top; y <= area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x) {
                const gui::Pixel p = At(x, y);
                // Any other value becomes '?', so a blend or a stray colour shows up in the
                // picture.
                out += p == kPen ? 'P' : p == kFill ? 'F' : p == kBackground ? '.' : '?';
            }
            out += '\n';
        }
        return out;
    }

    gui::ScreenPort port;
};

TEST_F(PainterTest, RectanglesWithBorders) {
    Painter p(&port);
    // The borders are left 1, top 2, right 2 and bottom 1, as the pen on rows 1..2 and columns
    // 5..6 shows; the interior is x 2..4, y 3..4.
    p.DrawRect(Rect(1, 1, 6, 5), 1, 2, 2, 1);
    EXPECT_EQ(Picture(Rect(0, 0, 8, 7)),
              "........\n"
              ".PPPPPP.\n"
              ".PPPPPP.\n"
              ".PFFFPP.\n"
              ".PFFFPP.\n"
              ".PPPPPP.\n"
              "........\n");
}

TEST_F(PainterTest, BordersThatMeetPaintTheWholeRectangleInPen) {
    Painter p(&port);
    // In a rectangle 3 wide and 4 tall, these two border widths leave no interior, so every pixel
    // is pen.
    p.DrawRect(Rect(0, 0, 3, 4), 2, 1);
    EXPECT_EQ(Picture(Rect(0, 0, 3, 4)), "PPP\nPPP\nPPP\nPPP\n");
}

TEST_F(PainterTest, RectangleWithoutColourLeavesItsRunsAlone) {
    Painter p(&port);
    p.SetFillColour(ColourNone);
    // With no fill colour the interior runs are skipped, not painted white.
    p.DrawRect(Rect(0, 0, 4, 4), 1, 1);
    EXPECT_EQ(Picture(Rect(0, 0, 4, 4)), "PPPP\nP..P\nP..P\nPPPP\n");
    p.SetFillColour(0xFF00FF00);
    p.DrawRect(Rect(5, 0, 3, 2), 0, 0);  // no border: fill alone
    EXPECT_EQ(Picture(Rect(5, 0, 3, 2)), "FFF\nFFF\n");
    p.DrawRect(Rect(0, 5, 3, 0), 1, 1);  // no rows: nothing
    EXPECT_EQ(Picture(Rect(0, 5, 4, 1)), "....\n");
}

TEST_F(PainterTest, FrameIsFourLines) {
    Painter p(&port);
    p.DrawFrame(Rect(2, 2, 4, 3));
    EXPECT_EQ(Picture(Rect(2, 2, 4, 3)), "PPPP\nP..P\nPPPP\n");
}

TEST_F(PainterTest, TriangleFillsUpToItsExclusiveRightCrossing) {
    Painter p(&port);
    p.SetPenColour(ColourNone);
    const Point triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    // With the pen off only the fill is drawn: row y covers x 0 up to 9 - y, one short of the edge
    // crossing at 10 - y, and row 10 at the bottom vertex gets nothing.
    p.DrawPolygon(triangle, 3);
    for (int y = 0; y < 10; ++y) {
        std::vector<int> expected;
        for (int x = 0; x <= 9 - y; ++x)
            expected.push_back(x);
        EXPECT_EQ(RowXs(y), expected) << "row " << y;
    }
    EXPECT_TRUE(RowXs(10).empty());
}

TEST_F(PainterTest, PolygonBeyondTheCoordinateRangeIsNotFilled) {
    // Its rows would not fit their 16-bit numbers (AddressSanitizer builds would stop at the
    // stray write); the outline is drawn as lines, which clip.
    Painter p(&port);
    p.SetPenColour(ColourNone);
    const Point tall[] = {{0, -40000}, {10, 0}, {0, 10}};
    const Point wide[] = {{-40000, 0}, {10, 0}, {0, 10}};
    p.DrawPolygon(tall, 3);
    p.DrawPolygon(wide, 3);
    // The whole canvas stays untouched, since the pen is off and the fill is skipped.
    for (int y = 0; y < kHeight; ++y)
        EXPECT_TRUE(RowXs(y).empty()) << "row " << y;
}

TEST_F(PainterTest, SquarePolygonLeavesItsRightColumnToTheOutline) {
    const Point square[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
    {
        Painter p(&port);
        p.SetPenColour(ColourNone);
        // The fill alone covers rows 0..9 but only x 0..8, because the right edge at 9 is
        // exclusive.
        p.DrawPolygon(square, 4);
    }
    for (int y = 0; y <= 9; ++y)
        EXPECT_EQ(RowXs(y).size(), 9u) << "row " << y;
    EXPECT_EQ(RowXs(0).back(), 8);
    {
        Painter p(&port);
        p.SetPenColour(0xFFFF0000);
        p.SetFillColour(ColourNone);
        // Drawing the outline alone afterwards puts the pen on column 9 and leaves the earlier
        // fill inside.
        p.DrawPolygon(square, 4);
    }
    EXPECT_EQ(At(9, 5), kPen);
    EXPECT_EQ(At(5, 5), kFill);
}

TEST_F(PainterTest, PolygonThroughAVertexCountsItOnce) {
    // A diamond with a vertex on each axis and a flat-topped hexagon: every filled row has
    // exactly one run, with no hole or spike where edges meet.
    const Point diamond[] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    const Point hexagon[] = {{15, 2}, {20, 2}, {23, 6}, {20, 10}, {15, 10}, {12, 6}};
    Painter p(&port);
    p.SetPenColour(ColourNone);
    p.DrawPolygon(diamond, 4);
    p.DrawPolygon(hexagon, 6);
    for (int y = 0; y <= 10; ++y) {
        // Splits each row at x 11 into the diamond's and the hexagon's pixels and requires each
        // part to be contiguous.
        for (int left : {0, 11}) {
            std::vector<int> xs;
            for (int x : RowXs(y)) {
                if ((x >= 11) == (left == 11))
                    xs.push_back(x);
            }
            for (size_t i = 1; i < xs.size(); ++i)
                EXPECT_EQ(xs[i], xs[i - 1] + 1) << "row " << y;
        }
    }
    // The diamond's left vertex at (0, 5) is filled.
    EXPECT_EQ(RowXs(5).front(), 0);
    EXPECT_EQ(RowXs(2).size(), 4u + 5u);  // diamond 3..6, hexagon 15..19
}

TEST_F(PainterTest, RoundedRectanglePointCounts) {
    Painter p(&port);
    // The shared scratch points hold the outline of the last rounded rectangle, so each count
    // below reflects only the call just before it.
    const std::vector<Point>& points = gui::DrawingScratch::Shared().points;
    p.DrawRoundedRect(Rect(0, 0, 30, 20), 10, 10, 15);
    EXPECT_EQ(points.size(), 16u);             // trunc(0.785 * sqrt(10)) + 2 points a corner
    EXPECT_EQ(points.front(), Point(29, 10));  // the top-right arc starts level with its centre
    // Radius 16 gives trunc(0.785 * 4) + 2 = 5 points for each of the two rounded corners, plus
    // one point for each square corner.
    p.DrawRoundedRect(Rect(0, 0, 30, 20), 16, 16, Painter::TopLeft | Painter::TopRight);
    EXPECT_EQ(points.size(), 5u + 5u + 1u + 1u);
    p.DrawRoundedRect(Rect(0, 0, 30, 20), 10, 10, 0);
    // With no corner rounded the outline is just the four corners, from the top right to the top
    // left, bottom left and bottom right, using the inclusive edges 29 and 19.
    EXPECT_EQ(points, (std::vector<Point>{{29, 0}, {0, 0}, {0, 19}, {29, 19}}));
}

TEST_F(PainterTest, RoundedTitleBarKeepsItsLowerCornersSquare) {
    Painter p(&port);
    // The rounded top corners leave the background at (0, 0) and (29, 0), while the square bottom
    // corners are pen.
    p.DrawRoundedRect(Rect(0, 0, 30, 12), 8, 8, Painter::TopLeft | Painter::TopRight);
    EXPECT_EQ(At(0, 0), kBackground);
    EXPECT_EQ(At(29, 0), kBackground);
    EXPECT_EQ(At(0, 11), kPen);
    EXPECT_EQ(At(29, 11), kPen);
    EXPECT_EQ(At(15, 6), kFill);
}
