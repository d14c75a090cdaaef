/*
 * Tests font loading and text drawing against a small font image built in memory. FontImage writes
 * a header, per-code glyph records and a kerning table, SmallFont fills it with five codes, and
 * every test loads those bytes through Font::LoadFromMemory. The loading tests check the printed
 * metrics, the padding of the glyph table to 256 entries, kerning lookup, and that a failed load
 * leaves the font empty. TextTest registers and selects the same font on the fixture's engine so
 * that measuring, drawing, clipping and anchoring can be checked pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/engine/Font.h"
#include "gui/engine/Painter.h"
#include "tests/engine/EngineFixture.h"

using gui::Font;
using gui::Rect;

namespace {

// Writes font images: a header, glyph records in code order, kerning pairs.
class FontImage {
public:
    // The header is the magic with its terminating zero, the bytes 1 and 0, then the height,
    // ascent and descent bytes, then the glyph count as a little-endian 16-bit value; that count
    // is what the loader prints as the glyph count.
    FontImage(uint8_t h, uint8_t a, uint8_t d, uint16_t count) {
        bytes = {'Q', 'F', 'O', 'N', 'T', '.', '1', 0, 1, 0, h, a, d};
        U16(count);
    }
    // Zero advance and no bitmap: the loading test shows the font keeps no glyph for such a code.
    FontImage& Absent() { return Record(0, 0, 0, {}, 0, 0, 0); }
    FontImage& Space(uint8_t advance) { return Record(advance, 0, 0, {}, 0, 0, 0); }
    // Every record starts with the 16-bit value 1 and its advance, height and width bytes; only a
    // glyph with a non-empty bitmap then carries height times width coverage bytes, its signed top
    // above the baseline, a zero byte and a half-open range of indices into the kerning table.
    FontImage& Record(uint8_t advance, uint8_t height, uint8_t width,
                      const std::vector<uint8_t>& bits, int8_t top, uint16_t kernFirst,
                      uint16_t kernEnd) {
        U16(1);
        bytes.push_back(advance);
        bytes.push_back(height);
        bytes.push_back(width);
        if (height * width > 0) {
            bytes.insert(bytes.end(), bits.begin(), bits.end());
            bytes.push_back(static_cast<uint8_t>(top));
            bytes.push_back(0);
            U16(kernFirst);
            U16(kernEnd);
        }
        return *this;
    }
    // The table is a 16-bit pair count followed by one code byte and one signed offset byte per
    // pair.
    FontImage& Kerning(const std::vector<std::pair<uint8_t, int8_t>>& pairs) {
        U16(static_cast<uint16_t>(pairs.size()));
        for (const auto& p : pairs) {
            bytes.push_back(p.first);
            bytes.push_back(static_cast<uint8_t>(p.second));
        }
        return *this;
    }
    void U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }

    std::vector<uint8_t> bytes;
};

// Codes 0..4: absent, a space of 3, a 2x3 full block standing 3 above the baseline, a 1x1 dot
// with coverage 128 on the baseline row, and a glyph kerned after code 2 by -1 and after 3 by +2.
std::vector<uint8_t> SmallFont() {
    FontImage f(10, 8, 2, 5);
    f.Absent();
    f.Space(3);
    f.Record(4, 2, 3, {255, 255, 255, 255, 255, 255}, 3, 0, 0);
    f.Record(2, 1, 1, {128}, 1, 0, 0);
    f.Record(5, 4, 1, {255, 255, 255, 255}, 2, 0, 2);
    // Glyph 4 owns pairs 0 and 1 through its range 0..2, so the third pair for code 2 lies outside
    // it and is never consulted.
    f.Kerning({{2, -1}, {3, 2}, {2, 7}});
    return f.bytes;
}

}  // namespace

TEST(FontLoading, PrintsItsMetricsAndPadsAShortTable) {
    const std::vector<uint8_t> image = SmallFont();
    Font font;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(font.LoadFromMemory(image.data(), image.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "H=10, A=8, D=2.\nGlyph count 5.\n");
    EXPECT_EQ(font.height, 10);
    // The table holds 256 entries although the image lists 5; codes past the listed ones read as
    // absent.
    EXPECT_EQ(font.GlyphCount(), 256u);
    EXPECT_EQ(font.GlyphFor(0), nullptr);
    ASSERT_NE(font.GlyphFor(1), nullptr);  // a space is a glyph without a bitmap
    EXPECT_TRUE(font.GlyphFor(1)->bitmap.empty());
    EXPECT_EQ(font.GlyphFor(5), nullptr);
    EXPECT_EQ(font.GlyphFor(255), nullptr);
    EXPECT_EQ(font.Kerning(2, 4), -1);  // the first matching pair of the glyph's own range
    EXPECT_EQ(font.Kerning(3, 4), 2);
    EXPECT_EQ(font.Kerning(1, 4), 0);
    // Code 3 has an empty kerning range and code 9 lies beyond the loaded glyphs, so both yield 0.
    EXPECT_EQ(font.Kerning(2, 3), 0);
    EXPECT_EQ(font.Kerning(2, 9), 0);
}

TEST(FontLoading, BadOrCutImagesLeaveTheFontEmpty) {
    std::vector<uint8_t> image = SmallFont();
    Font font;
    testing::internal::CaptureStdout();
    for (size_t size = 0; size < image.size(); ++size) {
        // A full load before every truncated one shows that a failure clears what the previous
        // success loaded, not just that nothing was loaded.
        ASSERT_TRUE(font.LoadFromMemory(image.data(), image.size()));
        EXPECT_FALSE(font.LoadFromMemory(image.data(), size)) << size;
        EXPECT_EQ(font.GlyphCount(), 0u) << size;
        EXPECT_EQ(font.GlyphFor(2), nullptr);
        // Measuring with the emptied font gives zero width.
        EXPECT_EQ(gui::TextBounds(font, "\x02\x02").Width(), 0);
        EXPECT_EQ(font.height, 0);
    }
    // Byte 6 is the last character of the magic, so changing it rejects the whole image.
    image[6] = '2';
    EXPECT_FALSE(font.LoadFromMemory(image.data(), image.size()));
    // A record claiming more bitmap than the image holds.
    FontImage huge(10, 8, 2, 1);
    // The record marker, then advance 9 with height and width 255, claims 65025 coverage bytes
    // that the image never supplies.
    huge.U16(1);
    huge.bytes.insert(huge.bytes.end(), {9, 255, 255});
    EXPECT_FALSE(font.LoadFromMemory(huge.bytes.data(), huge.bytes.size()));
    // A null buffer fails even with a nonzero size.
    EXPECT_FALSE(font.LoadFromMemory(nullptr, 100));
    // Discards the lines printed by the loads above.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(font.GlyphCount(), 0u);
}

class TextTest : public EngineFixture {
protected:
    // Builds the engine's font 0 from SmallFont and selects it; the loader's printed metrics are
    // captured only to keep them out of the test output.
    TextTest() {
        const std::vector<uint8_t> image = SmallFont();
        auto font = std::make_unique<Font>();
        testing::internal::CaptureStdout();
        font->LoadFromMemory(image.data(), image.size());
        engine.RegisterFont(0, std::move(font));
        engine.SelectFont(0);
        testing::internal::GetCapturedStdout();
        engine.SetPenColour(0x40FFFFFF);  // the pen's alpha plays no part: coverage does
    }
    // Reads the font back through the engine, so the tests measure exactly what DrawText uses.
    const Font& TheFont() { return *engine.CurrentFont(); }
};

// Each box runs from x 0 to the summed advances minus one, and from minus the ascent 8 down to the
// bottom; an empty string gives a null box, while text of absent glyphs gives a zero-width box
// ending at x -1.
TEST_F(TextTest, MeasuringSumsAdvancesAndKerning) {
    struct Case {
        const char* text;
        Rect box;
    };
    const Case cases[] = {
        {"", Rect()},
        {"\x02", Rect::FromEdges(0, -8, 3, 1)},  // bottom: D * 7 / 10 = 1
        {"\x02\x02", Rect::FromEdges(0, -8, 7, 1)},
        {"\x02\n\x02", Rect::FromEdges(0, -8, 7, 1)},  // no glyph for the line feed
        {"\x02\x04", Rect::FromEdges(0, -8, 7, 2)},    // 4 + (-1 + 5); glyph 4 reaches 2 down
        {"\x01", Rect::FromEdges(0, -8, 2, 1)},
        {"\x05\x06", Rect::FromEdges(0, -8, -1, 1)},  // nothing but absent glyphs
    };
    for (const Case& c : cases)
        EXPECT_EQ(gui::TextBounds(TheFont(), c.text), c.box) << c.text;
}

TEST_F(TextTest, GlyphsBlendTheirCoverageAtThePenPosition) {
    // Pen x 2 with baseline row 10; a glyph's rows begin top rows above the baseline, so glyph 2
    // with top 3 starts at row 7.
    engine.DrawText(2, 10, "\x02\x01\x03\x02\x04", nullptr);
    // Block at x 2..4, rows 7..8; space advances 3; dot at x 9 on row 9; block at 11..13; the
    // kerned bar at 11 + 4 - 1 = 14, rows 8..11.
    EXPECT_EQ(RowXs(7), (std::vector<int>{2, 3, 4, 11, 12, 13}));
    EXPECT_EQ(RowXs(8), (std::vector<int>{2, 3, 4, 11, 12, 13, 14}));
    EXPECT_EQ(RowXs(9), (std::vector<int>{9, 14}));
    // Full coverage writes the pen colour unblended, white as 0xFFFF, even though the pen's alpha
    // is 0x40.
    EXPECT_EQ(At(2, 7), 0xFFFF);
    // Coverage 128 blends the pen, converted to a pixel and back to 0xF8FCF8, over the background.
    EXPECT_EQ(At(9, 9), gui::BlendRgb(0xF8FCF8, 128, kBackground));
}

TEST_F(TextTest, TheClipIsInclusive) {
    // Both clip edges are kept: x 3..4 on row 8, cut from the block's x 2..4 and rows 7..8, leaves
    // exactly two pixels.
    const Rect clip = Rect::FromEdges(3, 8, 4, 8);
    engine.DrawText(2, 10, "\x02", &clip);
    EXPECT_EQ(Changed(), (PixelSet{{3, 8}, {4, 8}}));
}

TEST_F(TextTest, AnchoredTextPlacesItsBox) {
    gui::ScreenPort port;
    gui::Painter p(&port);
    struct Case {
        float fx, fy;
        Rect box;
    };
    // "\x02\x02" measures 8 x 10 (top -8, bottom 1).
    const Case cases[] = {
        {0, 0, Rect(10, 5, 8, 10)},
        {0.5f, 0.5f, Rect(6, 0, 8, 10)},
        {1, 1, Rect(2, -5, 8, 10)},
    };
    for (const Case& c : cases) {
        Rect box;
        // Empty text reports a null box.
        p.DrawTextAt(10, 5, c.fx, c.fy, "", nullptr, &box);
        EXPECT_TRUE(box.IsNull());
        // The box is moved so that its point at fractions fx, fy meets (10, 5): with 0.5 the left
        // is 10 - 8 / 2 = 6 and the top is 5 - 10 / 2 = 0.
        p.DrawTextAt(10, 5, c.fx, c.fy, "\x02\x02", nullptr, &box);
        EXPECT_EQ(box, c.box) << c.fx;
    }
    // Clears the canvas so the next checks see only the boxed text.
    std::fill(engine.Canvas().buffer.begin(), engine.Canvas().buffer.end(), kBackground);
    const gui::Colour red = 0xFFFF0000;
    Rect box;
    // Glyph 2 measures 4 x 10; matched at its centre (2, 5) to the rectangle's anchor (10, 6), it
    // starts at (8, 1), and the red background fills that box before the glyph is drawn.
    p.DrawTextInRect(Rect(0, 0, 20, 12), 0.5f, 0.5f, "\x02", &red, &box);
    EXPECT_EQ(box, Rect(8, 1, 4, 10));
    EXPECT_EQ(At(8, 1), 0xF800);  // the background box
    EXPECT_EQ(At(8, 6), 0xFFFF);  // the glyph over it: baseline 9, rows 6..7
    EXPECT_EQ(At(7, 6), kBackground);
    EXPECT_EQ(engine.FillColour(), 0xFFFFFFFFu) << "the fill colour is put back";
}

TEST_F(TextTest, WithoutAFontNothingIsDrawnOrMeasured) {
    testing::internal::CaptureStdout();
    engine.SelectFont(3);
    testing::internal::GetCapturedStdout();
    gui::ScreenPort port;
    gui::Painter p(&port);
    Rect box = Rect(1, 2, 3, 4);
    const gui::Colour red = 0xFFFF0000;
    // The unregistered font number leaves no font, so neither the red background nor the glyph is
    // drawn and the box keeps its earlier value.
    p.DrawTextAt(5, 5, 0, 0, "\x02", &red, &box);
    EXPECT_EQ(box, Rect(1, 2, 3, 4));
    EXPECT_TRUE(Changed().empty());
}
