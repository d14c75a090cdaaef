/*
 * Tests the widget tree through the one shared manager: focus changes and the lines they print,
 * dispatch up the focus chain, deleting a subtree that holds the focus, rectangles relative to a
 * parent's client area, the two-pass redraw, posting with and without a queue, and the focus
 * frame. WidgetTest builds a small tree of RecordingWidgets that all append to one log, so a test
 * can read the order in which widgets saw an event.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine/EngineFixture.h"
#include "tests/gui/GuiFixture.h"

using gui::Rect;

namespace {

// Formats only the pointer's low 32 bits, through the unsigned cast, the same way as the line
// SetFocus prints when the focus lands on another widget than the one asked for.
std::string IndirectLine(const void* w) {
    char line[64];
    std::snprintf(line, sizeof(line), "Focus set indirectly to 0x%x.\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(w)));
    return line;
}

}  // namespace

class WidgetTest : public GuiFixture {
protected:
    // root
    //  +- a (not focusable)
    //  |   +- a1 (focusable)
    //  +- b (focusable)
    WidgetTest()
        : tree(nullptr, "root"),
          a(new RecordingWidget(&tree, "a")),
          a1(new RecordingWidget(a, "a1", true)),
          b(new RecordingWidget(&tree, "b", true)) {
        for (RecordingWidget* w : {&tree, a, a1, b})
            w->log = &log;
        // Starts the tree clean, so later dirty checks see only what the test itself causes.
        tree.SetTreeDirty(false);
    }

    RecordingWidget tree;
    RecordingWidget* a;
    RecordingWidget* a1;
    RecordingWidget* b;
    std::vector<std::string> log;
};

TEST_F(WidgetTest, FocusRulesAndTheirLines) {
    struct Case {
        gui::Widget* target;
        gui::Widget* focus;
        std::string line;
    };
    // The cases run in order and each starts from the focus the previous one left: a is not
    // focusable so a1 takes it, and the second a1 finds a1 already focused.
    const Case cases[] = {
        {b, b, "Focus set directly.\n"},
        {a, a1, IndirectLine(a1)},    // a's first focusable child
        {&tree, b, IndirectLine(b)},  // direct children only: a1 is not searched
        {a1, a1, "Focus set directly.\n"},
        {a1, a1, ""},  // already the focus: nothing at all
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        tree.SetTreeDirty(false);
        gui::Widget* old = Manager().focus;
        testing::internal::CaptureStdout();
        gui::SetFocus(c.target);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(Manager().focus, c.focus);
        // A real change marks both the old and the new focus dirty; asking for the current focus
        // marks nothing anywhere in the tree.
        if (c.target != old) {
            if (old != nullptr) {
                EXPECT_TRUE(old->IsDirty()) << "the old focus is drawn again";
            }
            if (c.focus != nullptr) {
                EXPECT_TRUE(c.focus->IsDirty());
            }
        } else {
            EXPECT_FALSE(tree.IsTreeDirty());
        }
    }
    // A parent-less, non-focusable widget with no children yields no focus at all and prints a
    // null address.
    RecordingWidget lonely(nullptr);
    testing::internal::CaptureStdout();
    gui::SetFocus(&lonely);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Focus set indirectly to 0x0.\n");
    EXPECT_EQ(Manager().focus, nullptr);
}

TEST_F(WidgetTest, EventsTravelUpTheFocusChain) {
    // Neither a1 nor a takes evEnter, so it climbs to root; for evStep a takes it and root never
    // sees it.
    Manager().focus = a1;
    tree.handles = evEnter;
    Manager().Dispatch(Event(evEnter));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a", "root"}));
    log.clear();
    a->handles = evStep;
    Manager().Dispatch(Event(evStep, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a"}));
    log.clear();
    Manager().Dispatch(Event(evKeyF1));  // nobody takes it: dropped
    EXPECT_EQ(log.size(), 3u);

    Manager().focus = nullptr;
    testing::internal::CaptureStdout();
    Manager().Dispatch(Event(evEnter));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WidgetManager: There is no focus widget.\n");
}

TEST_F(WidgetTest, DeletingASubtreeWithTheFocusMovesItToTheParentFirst) {
    // The focus moves to tree before a is deleted; tree is not focusable, so it passes indirectly
    // to b, and only then is a removed and freed.
    gui::SetFocus(a1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(tree.DeleteChild(a));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "Setting focus to parent.\n" + IndirectLine(b) + "1 children left.\nDeleting child.\n");
    EXPECT_EQ(Manager().focus, b);
    EXPECT_EQ(tree.children, std::vector<gui::Widget*>{b});

    testing::internal::CaptureStdout();
    RecordingWidget stranger(nullptr);
    EXPECT_FALSE(tree.DeleteChild(&stranger));
    EXPECT_EQ(tree.RemoveChild(nullptr), nullptr);
    // Only the stranger prints anything: RemoveChild(nullptr) returns nullptr silently.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Child not found.\n");
}

TEST_F(WidgetTest, RelativeRectanglesStartInTheParentsClientArea) {
    tree.SetRect(Rect(10, 20, 200, 100), false);
    tree.client = Rect(4, 30, 192, 66);
    b->SetRect(Rect(0, 0, 50, 10), true);
    // The parent's origin plus its client origin plus the relative offset: x 10 + 4 + 0 = 14, y 20
    // + 30 + 0 = 50.
    EXPECT_EQ(b->rect, Rect(14, 50, 50, 10));
    EXPECT_EQ(b->client, Rect(0, 0, 50, 10));
    tree.SetRect(Rect(5, 5, 10, 10), true);  // no parent: taken as it is
    EXPECT_EQ(tree.rect, Rect(5, 5, 10, 10));
    EXPECT_FALSE(b->IsDirty()) << "positioning does not mark";
}

TEST_F(WidgetTest, RedrawTakesOnePassToDrawAndOneToFlush) {
    Manager().mainWidget = &tree;
    Manager().Update();  // nothing dirty: stays idle
    EXPECT_EQ(Manager().redrawState, 0);
    EXPECT_EQ(a1->draws, 0);

    a1->SetDirty(true);
    Manager().Update();
    EXPECT_EQ(Manager().redrawState, 2);
    EXPECT_EQ(a1->draws, 1);

    // A child that stays dirty is drawn again next pass; its children wait until then.
    Manager().redrawState = 0;
    a->stayDirty = 1;
    a->SetDirty(true);
    a1->SetDirty(true);
    // a stays dirty once, so this pass ends in state 1 and a1, though dirty, waits: its count is
    // still 1.
    Manager().Update();
    EXPECT_EQ(Manager().redrawState, 1);
    EXPECT_EQ(a1->draws, 1);
    Manager().Update();
    EXPECT_EQ(Manager().redrawState, 2);
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(a1->draws, 2);
    Manager().mainWidget = nullptr;
}

TEST_F(WidgetTest, PostingWithoutAQueueSaysSo) {
    Manager().container = nullptr;
    testing::internal::CaptureStdout();
    b->PostEvent(evEnter);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No access to the EventContainer.\n");
    Manager().container = &events;
    b->PostEvent(evStep, -1);
    Event e;
    ASSERT_TRUE(events.Take(&e));
    EXPECT_EQ(e.param, -1);
}

class FocusFrameTest : public EngineFixture {};

// The return is the frame's thickness: 1 without the focus, 2 with it. The last argument chooses
// whether the inside is filled, and the 24-bit colours appear as RGB565, e.g. 0x000000FF as
// 0x001F.
TEST_F(FocusFrameTest, FocusWidgetsGetATwoPixelFrame) {
    RecordingWidget w(nullptr, "w", true);
    w.frameColour = 0x000000FF;
    w.focusFrameColour = 0x00FF0000;
    w.backgroundColour = 0x0000FF00;
    gui::ScreenPort port;
    gui::Painter p(&port);
    gui::WidgetManager::Instance().focus = nullptr;
    EXPECT_EQ(w.DrawFocusFrame(p, Rect(0, 0, 6, 6), true), 1);
    EXPECT_EQ(At(0, 0), 0x001F);
    EXPECT_EQ(At(1, 1), 0x07E0);
    gui::WidgetManager::Instance().focus = &w;
    EXPECT_EQ(w.DrawFocusFrame(p, Rect(10, 0, 6, 6), false), 2);
    EXPECT_EQ(At(11, 1), 0xF800);
    EXPECT_EQ(At(12, 2), kBackground);  // not filled
    gui::WidgetManager::Instance().focus = nullptr;
}
