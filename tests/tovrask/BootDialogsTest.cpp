/*
 * Tests the boot dialogs' layout, drawing and keys on an 800 x 480 root widget. Each test creates
 * dialogs as children of screen and drives them through Manager().Dispatch. It then reads the
 * results from three places: events drained from the fixture's queue, stdout captured by gtest,
 * and the rectangles of the children. screen is a RecordingWidget whose seen list holds the events
 * that fall through to it, and the loops delete each dialog from it before the next case.
 */
#include <gtest/gtest.h>

#include "gui/WidgetStatic.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/ScreenCheck.h"
#include "tovrask/ApplicationEvents.h"
#include "tovrask/DialogFileSelect.h"
#include "tovrask/DialogMessage.h"
#include "tovrask/DialogPassword.h"
#include "tovrask/DialogProgressBar.h"
#include "tovrask/DialogUpgrade.h"

using gui::Rect;

// Dialogs sit on a full-screen root, as on the device.
class BootDialogsTest : public GuiFixture {
protected:
    BootDialogsTest() : screen(nullptr, "screen", true) {
        screen.SetRect(Rect(0, 0, 800, 480), false);
    }

    // Collects the text of the WidgetStatic children in child order and skips other widget kinds,
    // so a test sees how a message was split across labels.
    std::vector<std::string> Labels(const gui::Widget& dialog) {
        std::vector<std::string> texts;
        for (const gui::Widget* w : dialog.children) {
            if (auto* s = dynamic_cast<const gui::WidgetStatic*>(w))
                texts.push_back(s->text);
        }
        return texts;
    }

    // Drains the queue, so each call returns only what was posted since the previous call.
    std::vector<Event> Posted() {
        std::vector<Event> out;
        Event e;
        while (events.Take(&e))
            out.push_back(e);
        return out;
    }

    RecordingWidget screen;
};

TEST_F(BootDialogsTest, MessagesSplitAtTheFirstLineFeed) {
    struct Case {
        const char* text;
        std::vector<std::string> labels;
    };
    // Only the first line feed splits: the rest, later line feeds included, goes to the second
    // label, and a trailing line feed leaves that label empty.
    const Case cases[] = {
        {"Update success.", {"Update success."}},
        {"Update file checksum\nERROR.", {"Update file checksum", "ERROR."}},
        {"Formating\n", {"Formating", ""}},
        {"a\nb\nc", {"a", "b\nc"}},
    };
    for (const Case& c : cases) {
        auto* dialog = new tovrask::DialogMessage("Info", c.text, &screen);
        EXPECT_EQ(Labels(*dialog), c.labels) << c.text;
        // A 290 x 120 box centred on 800 x 480 has its left edge at (800 - 290) / 2 = 255 and its
        // top at (480 - 120) / 2 = 180.
        EXPECT_EQ(dialog->rect, Rect(255, 180, 290, 120)) << "centred";
        EXPECT_EQ(dialog->children[0]->rect, Rect(255 + 4 + 10, 180 + 30 + 25, 262, 20));
        // A second label sits 25 pixels below the first.
        if (c.labels.size() > 1) {
            EXPECT_EQ(dialog->children[1]->rect.top, 180 + 30 + 50);
        }
        screen.DeleteChild(dialog);
    }
}

TEST_F(BootDialogsTest, ProgressDialogClampsItsBar) {
    auto* dialog = new tovrask::DialogProgressBar("Verifying", "update.zup", 100, &screen);
    // Centring 250 across 800 gives a left edge of 275; the bar sits 14 in from it and is 222
    // wide.
    EXPECT_EQ(dialog->rect, Rect(275, 180, 250, 120));
    EXPECT_EQ(dialog->textLabel->text, "update.zup");
    EXPECT_EQ(dialog->progressBar->rect, Rect(275 + 14, 180 + 30 + 45, 222, 15));
    // 150 is past the maximum of 100 given to the constructor, so the bar shows 100.
    dialog->SetProgress(150);
    EXPECT_EQ(dialog->progressBar->value, 100);
}

TEST_F(BootDialogsTest, FileListSizesFollowTheScreen) {
    struct Case {
        int screenHeight, dialogHeight, menuTop, menuHeight;
    };
    // Client heights 260 (six rows of 42, 8 pixels spare) and 196 (four rows, 28 spare).
    const Case cases[] = {{480, 294, 4, 252}, {272, 230, 14, 168}};
    // For 480, the menu is 6 x 42 = 252 high, 8 / 2 = 4 below the 30-pixel offset, and the dialog
    // is 260 + 34 = 294; for 272 it is 4 x 42 = 168, 28 / 2 = 14 below, and 196 + 34 = 230.
    for (const Case& c : cases) {
        screen.SetRect(Rect(0, 0, 480, c.screenHeight), false);
        auto* dialog =
            new tovrask::DialogFileSelect({"a.zup", "b.zup"}, 480, c.screenHeight, &screen);
        EXPECT_EQ(dialog->rect.Width(), 290);
        EXPECT_EQ(dialog->rect.Height(), c.dialogHeight);
        EXPECT_EQ(dialog->choiceMenu->rect.top - dialog->rect.top - 30, c.menuTop);
        EXPECT_EQ(dialog->choiceMenu->rect.Height(), c.menuHeight);
        EXPECT_EQ(dialog->choiceMenu->rect.Width(), 282);
        EXPECT_EQ(Manager().focus, dialog->choiceMenu);
        EXPECT_EQ(dialog->backgroundColour, 0x00000000u);
        screen.DeleteChild(dialog);
    }
}

TEST_F(BootDialogsTest, FileListPostsTheChosenIndexAndLetsEscGoOn) {
    // Two steps of 1 move from row 0 to row 2, so ENTER posts evFileSelected with param 2 and
    // prints one line.
    auto* dialog = new tovrask::DialogFileSelect({"a.zup", "b.zup", "c.zup"}, 800, 480, &screen);
    screen.handles = -2;
    Manager().Dispatch(Event(evStep, 1));
    Manager().Dispatch(Event(evStep, 1));
    testing::internal::CaptureStdout();
    Manager().Dispatch(Event(evEnter));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File selected.\n");
    const std::vector<Event> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, evFileSelected);
    EXPECT_EQ(posted[0].param, 2);
    // The list does not take evCancel: it reaches screen, and no event is posted for it.
    Manager().Dispatch(Event(evCancel));
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_EQ(screen.seen[0].type, evCancel);
    EXPECT_TRUE(Posted().empty());
    (void)dialog;
}

TEST_F(BootDialogsTest, BootOptionsPostTheirEventsByRow) {
    struct Case {
        bool offerStart;
        int steps;
        int32_t event;
    };
    // Three rows are offered with start and two without; five steps down a two-row menu still end
    // on the last row, reset.
    const Case cases[] = {
        {true, 0, evMenuStart},   {true, 1, evMenuUpdate}, {true, 2, evMenuReset},
        {false, 0, evMenuUpdate}, {false, 1, evMenuReset}, {false, 5, evMenuReset},
    };
    for (const Case& c : cases) {
        auto* dialog = new tovrask::DialogUpgrade(&screen, c.offerStart);
        EXPECT_EQ(dialog->rect, Rect(282, 140, 235, 200));
        EXPECT_EQ(dialog->choiceMenu->rect.Height(), c.offerStart ? 156 : 104);
        // Rows are 52 high, so 156 or 104, centred in 166 pixels below the 30 offset: 5 or 31
        // pixels down.
        EXPECT_EQ(dialog->choiceMenu->rect.top, 140 + 30 + (166 - (c.offerStart ? 156 : 104)) / 2);
        EXPECT_EQ(Manager().focus, dialog->choiceMenu);
        Manager().Dispatch(Event(evStep, c.steps));
        Manager().Dispatch(Event(evEnter));
        const std::vector<Event> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, c.event);
        EXPECT_EQ(posted[0].param, 0);
        screen.DeleteChild(dialog);
    }
}

TEST_F(BootDialogsTest, PasswordsBecomeTheirHexadecimalValue) {
    struct Case {
        const char* text;
        uint32_t value;
        const char* line;
    };
    const Case cases[] = {
        {"00012F", 0x12F, "Pass 0x12f.\n"},
        {"12", 0x12, "Pass 0x12.\n"},
        {"", 0, "Pass 0x0.\n"},
        {"abcdef", 0xABCDEF, "Pass 0xabcdef.\n"},
        {"1234567", 0x123456, "Pass 0x123456.\n"},  // six characters at the most
        {"1Z", 0x10 + 255, "Pass 0x10f.\n"},        // a character outside the digits counts 255
    };
    for (const Case& c : cases) {
        auto* dialog = new tovrask::DialogPassword("Confirm reset", &screen);
        EXPECT_EQ(Manager().focus, dialog->editBox);
        EXPECT_TRUE(dialog->editBox->active);
        // MoveCursor(100) goes past every character of the text, so ENTER is given with the cursor
        // at the end marker.
        dialog->editBox->text = std::string(c.text) + gui::WidgetEditBox::kEndMarker;
        dialog->editBox->MoveCursor(100);
        testing::internal::CaptureStdout();
        Manager().Dispatch(Event(evEnter));  // ENTER on the marker ends the entry
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Password entered.\n") + c.line);
        const std::vector<Event> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, evPassword);
        // The posted value must equal the static CodeValue of the raw text; for example "1Z" gives
        // 1 x 16 + 255 = 0x10F.
        EXPECT_EQ(posted[0].param, static_cast<int64_t>(c.value));
        EXPECT_EQ(tovrask::DialogPassword::CodeValue(c.text), c.value);
        screen.DeleteChild(dialog);
    }
}

TEST_F(BootDialogsTest, PasswordDialogLeavesEscToTheMainWidget) {
    new tovrask::DialogPassword("Confirm reset", &screen);
    screen.handles = -2;
    // The first evCancel is taken by the editing box; only the second falls through to screen, and
    // neither posts an event.
    Manager().Dispatch(Event(evCancel));  // the edit box stops editing and takes it
    EXPECT_TRUE(screen.seen.empty());
    Manager().Dispatch(Event(evCancel));  // now it is not editing: on to the main widget
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_TRUE(Posted().empty()) << "no evDialogClose";
}

TEST_F(BootDialogsTest, TitlesSitCentredInAThirtySixPixelBar) {
    struct Case {
        gui::Widget* (*make)(gui::Widget* parent);
        const char* title;
        int originX, originY;
        gui::Pixel body;
    };
    // Each bar's centre meets the centre of its title's box (top -17): "Info" is 37 x 21 in the
    // bar 255..544 x 180..215, "Boot options" 124 x 22 in 282..516 x 140..175.
    const Case cases[] = {
        {[](gui::Widget* p) -> gui::Widget* { return new tovrask::DialogMessage("Info", "x", p); },
         "Info", 400 - 18, 198 - -6, 0xFFFF},
        {[](gui::Widget* p) -> gui::Widget* { return new tovrask::DialogUpgrade(p, true); },
         "Boot options", 399 - 62, 158 - -6, 0x0000},  // this dialog's body is black
    };
    for (const Case& c : cases) {
        ScreenCheck check(800, 480, 0x0841);
        gui::Widget* dialog = c.make(&screen);
        dialog->Draw();  // the dialog alone; its children draw themselves
        // Drawing must clear the dialog's dirty flag.
        EXPECT_FALSE(dialog->IsDirty());
        ExpectDialogFrame(check, dialog->rect, 36, 10, 0xFF1E00DC, c.body);
        check.Text(c.originX, c.originY, c.title, 0x00FFFFFF);
        EXPECT_EQ(check.Differences(), "") << c.title;
        screen.DeleteChild(dialog);
    }
}
