/*
 * Menu of update file names whose item values are their indices in the given list. ENTER posts
 * that index as evFileSelected, and the receiver checks it against its own list.
 */
#include "tovrask/DialogFileSelect.h"

#include <cstdio>

#include "gui/MenuItem.h"
#include "tovrask/ApplicationEvents.h"

namespace tovrask {

DialogFileSelect::DialogFileSelect(const std::vector<std::string>& names, int32_t, int32_t height,
                                   gui::Widget* parent)
    : Dialog(290, height < 290 ? 230 : 294, "Select", parent) {
    // A whole number of rows, centred vertically.
    const int32_t ch = client.Height();
    choiceMenu = new gui::WidgetMenu(this);
    // Example: a client height of 194 holds four 42-pixel rows (168 pixels), placed 13 pixels down
    // so the 26 spare pixels split evenly.
    choiceMenu->SetRect(gui::Rect(0, (ch % 42) / 2, client.Width(), (ch / 42) * 42), true);
    choiceMenu->rowHeight = 42;
    choiceMenu->fontId = 0;
    choiceMenu->forwardCancel = true;
    choiceMenu->labelAnchorX = 0.5f;
    for (size_t i = 0; i < names.size(); ++i) {
        choiceMenu->AddItem(new gui::MenuItem(static_cast<int32_t>(i), names[i]));
    }
    backgroundColour = 0x00000000;
    gui::SetFocus(choiceMenu);
}

bool DialogFileSelect::OnEvent(const Event& e) {
    if (e.type != evEnter)
        return false;
    std::printf("File selected.\n");
    PostEvent(evFileSelected, choiceMenu->SelectedValue(), 0);
    return true;
}

}  // namespace tovrask
