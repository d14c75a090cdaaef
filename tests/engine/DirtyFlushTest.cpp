// A flush copies only what was drawn since the last one; whatever a primitive wrote, on or
// partly off the canvas, must still reach the framebuffer, and the padding of its rows never.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gui/engine/DirtyRegion.h"
#include "gui/engine/ScreenEngineLpc.h"
#include "gui/engine/data/BuiltinFont.h"

using gui::Pixel;
using gui::Rect;

namespace {

// kStride is wider than kWidth, so each framebuffer row ends in 4 padding pixels that no flush may
// touch. The engine is given kStride * 2.
constexpr int kWidth = 40, kHeight = 30, kStride = 44;
// Each framebuffer starts filled with this value, which the check expects still to be there in
// every padding pixel.
constexpr Pixel kBefore = 0x5A5A;

// Per pixel of a canvas `width` pixels wide: what was drawn (Add) and how often a flush copies it.
struct PixelCount {
    // drawn and copies hold one counter per canvas pixel, indexed y * width + x.
    PixelCount(int canvasWidth, int canvasHeight)
        : width(canvasWidth),
          drawn(static_cast<size_t>(canvasWidth) * canvasHeight, 0),
          copies(drawn.size(), 0) {}
    // The edges of r count as inside: right and bottom are the last pixels included. Nothing is
    // bounds-checked, so every rectangle must lie within the canvas.
    void Add(std::vector<int>* counts, const Rect& r) const {
        for (int y = r.top; y <= r.bottom; ++y) {
            for (int x = r.left; x <= r.right; ++x)
                ++(*counts)[static_cast<size_t>(y) * width + x];
        }
    }
    // Records the rectangle in the region under test and in the drawn counts, so the two can be
    // compared after a flush.
    void Draw(gui::DirtyRegion* region, const Rect& r) {
        region->Add(r);
        Add(&drawn, r);
    }
    // Counts one copy for each pixel of each of the region's rectangles; a pixel in two rectangles
    // counts twice.
    void Copy(const gui::DirtyRegion& region) {
        for (const Rect& r : region)
            Add(&copies, r);
    }
    // What was drawn is copied exactly once; a join may copy a few pixels more. "" when it holds.
    std::string Fault() const {
        for (size_t i = 0; i < drawn.size(); ++i) {
            // A drawn pixel needs exactly one copy. A pixel never drawn may be copied once, as
            // part of a joined rectangle, but never twice. The first pixel that breaks this is
            // reported, e.g. "2 copies of pixel 5,3".
            if (drawn[i] > 0 ? copies[i] != 1 : copies[i] > 1) {
                return std::to_string(copies[i]) + " copies of pixel " + std::to_string(i % width) +
                       "," + std::to_string(i / width);
            }
        }
        return "";
    }

    int width;
    std::vector<int> drawn, copies;
};

}  // namespace

TEST(DirtyFlush, WhatEveryPrimitiveDrewReachesThePaddedFramebuffer) {
    gui::Image image;
    image.width = 6;
    image.height = 5;
    image.pixels.assign(30, 0x80FF8000);
    gui::Pixmap16 pixmap(gui::Size{7, 4});
    pixmap.Fill(0x1234);
    const Pixel words[5] = {1, 2, 3, 4, 5};
    const gui::Span spans[] = {{-3, 2, 4, 10, 4}, {30, 29, 3, 20, 3}};
    // FromEdges takes left, top, right, bottom. Here left 30 lies right of right 2 and top 25
    // below bottom 3.
    const Rect inverted =
        Rect::FromEdges(30, 25, 2, 3);  // text clip given corner to corner the wrong way
    struct Case {
        std::string name;
        std::function<void(gui::ScreenEngineLpc&)> draw;
    };
    const Case cases[] = {
        {"diagonal line", [](auto& e) { e.DrawLine(3, 4, 20, 9); }},
        {"steep line off the canvas", [](auto& e) { e.DrawLine(-5, -40, 12, 50); }},
        {"vertical line", [](auto& e) { e.DrawLine(39, -3, 39, 12); }},
        {"horizontal line", [](auto& e) { e.DrawLine(45, 29, -2, 29); }},
        {"spans", [&](auto& e) { e.DrawSpans(spans, 2); }},
        {"ellipse partly off", [](auto& e) { e.DrawEllipse(35, 3, 9, 6); }},
        {"image", [&](auto& e) { e.DrawImage(36, 27, image); }},
        {"pixmap", [&](auto& e) { e.DrawPixmap(-2, 10, pixmap); }},
        {"pixel", [](auto& e) { e.DrawPixel(0, 0, 0xFFFFFFFF); }},
        {"written pixels", [&](auto& e) { e.WritePixels(37, 15, words, 5); }},
        {"text", [](auto& e) { e.DrawText(2, 20, "Update", nullptr); }},
        {"clipped text", [&](auto& e) { e.DrawText(1, 16, "Wg", &inverted); }},
    };
    for (const Case& c : cases) {
        // A fresh framebuffer and engine for each case, so one case's flush cannot hide another's.
        std::vector<Pixel> fb(static_cast<size_t>(kStride) * kHeight, kBefore);
        gui::ScreenEngineLpc engine(fb.data(), kWidth, kHeight, kStride * 2);
        engine.RegisterFont(0, gui::LoadBuiltinFont());
        engine.SelectFont(0);
        engine.SetPenColour(0xFF00FF00);
        engine.SetFillColour(0xFF0000FF);
        c.draw(engine);
        const gui::DirtyRegion copied = engine.Flush();
        EXPECT_FALSE(copied.Empty()) << c.name;
        // Each visible pixel must match the engine's canvas and each padding pixel must still hold
        // kBefore. x runs up to kStride, not kWidth, so the padding is checked as well.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kStride; ++x) {
                const Pixel expected = x < kWidth ? *engine.Canvas().At(x, y) : kBefore;
                ASSERT_EQ(fb[static_cast<size_t>(y) * kStride + x], expected)
                    << c.name << " at " << x << "," << y;
            }
        }
        // The flush empties the region, so a second one with no drawing in between copies nothing.
        EXPECT_TRUE(engine.Flush().Empty()) << c.name << ": nothing drawn since, nothing copied";
    }
}

TEST(DirtyFlush, RegionsJoinWhatTouchesAndStayFew) {
    gui::DirtyRegion region;
    region.Add(Rect(0, 0, 10, 10));
    // Rect takes left, top, width and height: 0..9 and 10..14 share rows 0..9 and meet edge to
    // edge.
    region.Add(Rect(10, 0, 5, 10));  // edge to edge: one rectangle
    ASSERT_EQ(region.Count(), 1);
    EXPECT_EQ(region[0], Rect(0, 0, 15, 10));
    region.Add(Rect(0, 20, 15, 10));
    EXPECT_EQ(region.Count(), 2);
    // A union that reaches a third rectangle takes it in too.
    region.Add(Rect(0, 10, 15, 10));
    ASSERT_EQ(region.Count(), 1);
    // The three rectangles become one covering rows 0..29: 15 by 30 pixels.
    EXPECT_EQ(region[0], Rect::FromEdges(0, 0, 14, 29));

    region.Clear();
    // The 3x3 boxes lie 20 pixels apart in x and 40 in y, so none touches another. The region must
    // join non-touching boxes to keep within kMaxRects.
    for (int i = 0; i < 3 * gui::DirtyRegion::kMaxRects; ++i)
        region.Add(Rect(i * 20, (i % 3) * 40, 3, 3));
    EXPECT_LE(region.Count(), gui::DirtyRegion::kMaxRects);
    for (int i = 0; i < 3 * gui::DirtyRegion::kMaxRects; ++i) {
        bool covered = false;
        for (const Rect& r : region)
            covered = covered || (r.Contains(i * 20, (i % 3) * 40) &&
                                  r.Contains(i * 20 + 2, (i % 3) * 40 + 2));
        EXPECT_TRUE(covered) << "rectangle " << i << " is still copied";
    }
    for (int a = 0; a < region.Count(); ++a) {
        for (int b = a + 1; b < region.Count(); ++b) {
            EXPECT_TRUE(Rect::Intersect(region[a], region[b]).IsNull())
                << "no pixel is copied twice";
        }
    }
}

TEST(DirtyRegion, JoinsOnlyWhatCostsLessThanTwoCopies) {
    constexpr int kScreenWidth = 800, kScreenHeight = 480;
    struct Case {
        std::string name;
        std::vector<Rect> drawn;
        int count;       // rectangles a flush copies
        int64_t pixels;  // pixels it copies
    };
    // Example, "a frame of four lines": 800 + 800 pixels for the rows plus 478 + 478 for the
    // columns without the corners gives 2556. "Mostly overlapping" joins into one 12 by 11 box of
    // 132 pixels, 4 more than were drawn, each copied once.
    const Case cases[] = {
        {"column and row meeting at (0,0)", {Rect(0, 0, 1, 480), Rect(0, 0, 800, 1)}, 2, 1279},
        {"row and column meeting at (0,0)", {Rect(0, 0, 800, 1), Rect(0, 0, 1, 480)}, 2, 1279},
        {"column and row crossing", {Rect(400, 0, 1, 480), Rect(0, 240, 800, 1)}, 3, 1279},
        {"touching at a corner", {Rect(0, 0, 10, 10), Rect(10, 10, 10, 10)}, 2, 200},
        {"edge to edge, same rows", {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)}, 1, 200},
        {"edge to edge, same columns", {Rect(5, 0, 10, 10), Rect(5, 10, 10, 10)}, 1, 200},
        {"edge to edge, offset rows", {Rect(0, 0, 10, 10), Rect(10, 5, 10, 10)}, 2, 200},
        {"mostly overlapping", {Rect(0, 0, 10, 10), Rect(2, 1, 10, 10)}, 1, 132},
        {"overlapping a corner", {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}, 3, 175},
        {"contained", {Rect(0, 0, 100, 100), Rect(10, 10, 5, 5)}, 1, 10000},
        {"containing", {Rect(10, 10, 5, 5), Rect(0, 0, 100, 100)}, 1, 10000},
        {"the whole screen", {Rect(0, 0, 800, 1), Rect(0, 0, 800, 480)}, 1, 384000},
        {"a frame of four lines",
         {Rect(0, 0, 800, 1), Rect(0, 479, 800, 1), Rect(0, 0, 1, 480), Rect(799, 0, 1, 480)},
         4,
         2556},
    };
    for (const Case& c : cases) {
        gui::DirtyRegion region;
        PixelCount pixels(kScreenWidth, kScreenHeight);
        for (const Rect& r : c.drawn)
            pixels.Draw(&region, r);
        pixels.Copy(region);
        EXPECT_EQ(pixels.Fault(), "") << c.name;
        // Area must equal the pixels the region copies; the Fault check has already ruled out any
        // pixel being copied twice.
        EXPECT_EQ(region.Area(), c.pixels) << c.name;
        EXPECT_EQ(region.Count(), c.count) << c.name;
    }
}

// Whatever is drawn, in any order: at most kMaxRects rectangles, and every drawn pixel copied
// exactly once.
TEST(DirtyRegion, AnyDrawingIsCopiedOnceInAFewRectangles) {
    constexpr int kW = 64, kH = 48;
    // A fixed seed makes the 2000 runs the same on every build, so a failing run number can be
    // reproduced.
    std::mt19937 random(22);
    for (int run = 0; run < 2000; ++run) {
        gui::DirtyRegion region;
        PixelCount pixels(kW, kH);
        const int count = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) {
            const int left = static_cast<int>(random() % kW), top = static_cast<int>(random() % kH);
            // Mostly lines and small boxes, as widgets draw, now and then a large one.
            const int big = random() % 8 == 0 ? kW : 6;
            // Width and height are limited by the distance to the canvas edge, so every rectangle
            // stays inside it as PixelCount's Add requires.
            const int width = 1 + static_cast<int>(random() % std::min(big, kW - left));
            const int height = 1 + static_cast<int>(random() % std::min(big, kH - top));
            pixels.Draw(&region, Rect(left, top, width, height));
        }
        ASSERT_LE(region.Count(), gui::DirtyRegion::kMaxRects) << "run " << run;
        pixels.Copy(region);
        ASSERT_EQ(pixels.Fault(), "") << "run " << run;
    }
}
