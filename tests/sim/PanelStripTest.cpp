/*
 * Checks PanelStrip, the simulator's strip of panel buttons and console lines. ButtonAt maps a
 * pixel to a key code, or 0 where there is no button. Pixels holds the 16-bit drawing, and the
 * tests compare these buffers between strips given different state. They check that every panel
 * key from kPanelKeys gets its button at any width, and that disabled buttons press nothing. They
 * also check that console text stays clear of the buttons and the right edge, and that the newest
 * lines show at the bottom.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "app/PanelKeys.h"
#include "sim/PanelStrip.h"

namespace {

// The key codes of the buttons met along the strip's middle row, left to right.
std::vector<uint16_t> ButtonsAlong(const PanelStrip& strip) {
    // Adjacent columns of one button give a single entry and gaps (code 0) are skipped. For
    // example, columns 0,0,K,K,0,U,U give K,U.
    std::vector<uint16_t> codes;
    for (int x = 0; x < strip.Width(); ++x) {
        const uint16_t code = strip.ButtonAt(x, strip.Height() / 2);
        // Two neighbouring buttons with the same code would collapse into one entry.
        if (code != 0 && (codes.empty() || codes.back() != code))
            codes.push_back(code);
    }
    return codes;
}

}  // namespace

TEST(PanelStrip, EveryKeyHasItsButtonEvenBesideANarrowDisplay) {
    std::vector<uint16_t> panel;
    for (const PanelKey& k : kPanelKeys) {
        if (k.button)
            panel.push_back(k.code);
    }
    // Only entries with button set are counted, and the message names the five expected.
    ASSERT_EQ(panel.size(), 5u) << "ESC, ENTER, F1, UP and DOWN";
    // 64 is far narrower than five buttons. The strip may grow past the width asked for (hence
    // GE), but must keep every button in order.
    for (int width : {800, 640, 320, 64}) {
        PanelStrip strip(width, true);
        EXPECT_GE(strip.Width(), width);
        EXPECT_EQ(ButtonsAlong(strip), panel) << width;
        // A column left of the strip, or a row at its height, is outside and gives 0.
        EXPECT_EQ(strip.ButtonAt(-1, strip.Height() / 2), 0) << width;
        EXPECT_EQ(strip.ButtonAt(strip.Width() / 2, strip.Height()), 0) << width;
    }
}

TEST(PanelStrip, WithoutTheSimulatorsKeyDeviceNoButtonPresses) {
    PanelStrip enabled(800, true), disabled(800, false);
    EXPECT_TRUE(ButtonsAlong(disabled).empty());
    // Disabled buttons are still drawn, but differently, so the two buffers must differ.
    EXPECT_NE(enabled.Pixels(), disabled.Pixels()) << "disabled buttons look disabled";
}

TEST(PanelStrip, TheConsoleLineStaysBetweenTheButtonsAndTheEdge) {
    PanelStrip empty(800, true), full(800, true);
    // Setting the same line a second time returns false.
    EXPECT_TRUE(full.SetLine(std::string(400, 'W')));
    EXPECT_FALSE(full.SetLine(std::string(400, 'W')));
    const std::vector<uint16_t>& a = empty.Pixels();
    const std::vector<uint16_t>& b = full.Pixels();
    ASSERT_EQ(a.size(), b.size());
    int lastButtonColumn = 0;
    for (int x = 0; x < empty.Width(); ++x) {
        if (empty.ButtonAt(x, empty.Height() / 2) != 0)
            lastButtonColumn = x;
    }
    bool lineShown = false;
    for (int y = 0; y < empty.Height(); ++y) {
        for (int x = 0; x < empty.Width(); ++x) {
            const size_t i = static_cast<size_t>(y) * empty.Width() + x;
            // A line too long for the strip ends before the strip's edge, and never covers a
            // button.
            const bool clear = x <= lastButtonColumn || x >= empty.Width() - 3;
            if (clear && a[i] != b[i]) {
                ADD_FAILURE() << "the line drew at " << x << "," << y;
                return;
            }
            // At least one pixel must differ somewhere, or the line was never drawn.
            lineShown = lineShown || a[i] != b[i];
        }
    }
    EXPECT_TRUE(lineShown);
}

TEST(PanelStrip, AHeldButtonIsDrawnHeld) {
    PanelStrip strip(800, true);
    const std::vector<uint16_t> up = strip.Pixels();
    EXPECT_TRUE(strip.SetPressed(KEY_DOWN));
    EXPECT_NE(strip.Pixels(), up);
    EXPECT_TRUE(strip.SetPressed(0));
    EXPECT_EQ(strip.Pixels(), up);
}

// The pane shows the newest lines, the last at the bottom; older ones scroll out of it.
TEST(PanelStrip, TheConsolePaneShowsTheLastLines) {
    std::vector<std::string> many;
    for (size_t i = 0; i < PanelStrip::kLines + 3; ++i)
        many.push_back("line " + std::to_string(i));
    // last holds the final kLines entries of many.
    const std::vector<std::string> last(many.end() - PanelStrip::kLines, many.end());
    PanelStrip all(800, true), shown(800, true), fewer(800, true), one(800, true);
    EXPECT_TRUE(all.SetLines(many));
    EXPECT_TRUE(shown.SetLines(last));
    EXPECT_EQ(all.Pixels(), shown.Pixels()) << "only the last lines are drawn";
    // Dropping the oldest of the shown lines must change the picture, so all kLines rows are in
    // use.
    EXPECT_TRUE(fewer.SetLines(std::vector<std::string>(last.begin() + 1, last.end())));
    EXPECT_NE(fewer.Pixels(), shown.Pixels()) << "every one of the last lines is drawn";
    // The newest line keeps its place at the bottom whatever came before it.
    EXPECT_TRUE(one.SetLine(last.back()));
    const std::vector<uint16_t>& a = one.Pixels();
    const std::vector<uint16_t>& b = shown.Pixels();
    // rows is the height of one text row. The lower half of the bottom row must match whether the
    // newest line is alone or below kLines - 1 others.
    const int rows = one.Height() / static_cast<int>(PanelStrip::kLines);
    for (int y = one.Height() - rows / 2; y < one.Height(); ++y) {
        for (int x = 0; x < one.Width(); ++x) {
            const size_t i = static_cast<size_t>(y) * one.Width() + x;
            ASSERT_EQ(a[i], b[i]) << x << "," << y;
        }
    }
}
