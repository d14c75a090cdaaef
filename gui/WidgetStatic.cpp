/*
 * A text label, drawn when dirty, optionally over a fill whose colour is taken from the parent at
 * construction.
 */
#include "gui/WidgetStatic.h"

namespace gui {

WidgetStatic::WidgetStatic(const std::string& t, Widget* parent) : Widget(parent), text(t) {
    fontId = 0;
    if (parent != nullptr)
        backgroundColour = parent->BackgroundColour();
}

void WidgetStatic::Draw() {
    if (!IsDirty())
        return;
    if (text.empty()) {
        SetDirty(false);  // whatever was there stays
        return;
    }
    Painter p(this);
    p.SetPenColour(textColour);
    p.SelectFont(fontId);
    if (opaque) {
        p.SetFillColour(backgroundColour);
        p.DrawRect(ClientOnCanvas(), 0, 0, -1, -1);
    }
    // The text is anchored in the whole rect, while the fill covers only the client area.
    p.DrawTextInRect(rect, anchorX, anchorY, text.c_str());
    dirty = false;
}

}  // namespace gui
