/*
 * Lays out and paints the simulator's panel strip with a ScreenEngineLpc of its own. The
 * constructor measures the built-in font to size the strip, places buttons from the left and gives
 * the console pane the remaining width. SetPressed and SetLines only record state and mark the
 * picture stale. Pixels repaints through Draw only when it is stale.
 */
#include "sim/PanelStrip.h"

#include <algorithm>

#include "app/PanelKeys.h"
#include "gui/engine/Font.h"
#include "gui/engine/Span.h"
#include "gui/engine/data/BuiltinFont.h"

namespace {

constexpr int kMargin = 6;
constexpr int kButtonHeight = 30;
constexpr int kMinButtonWidth = 64;
constexpr int kLabelPadding = 16;
// The console line gets at least this much room, even beside a narrow display.
constexpr int kMinLineWidth = 160;
constexpr int kLineSpacing = 2;

constexpr uint32_t kBackground = 0xFF202428;
constexpr uint32_t kBorder = 0xFFA0A8B0;
constexpr uint32_t kFace = 0xFF485058;
constexpr uint32_t kHeldFace = 0xFF8898A8;
constexpr uint32_t kLabel = 0xFFFFFFFF;
constexpr uint32_t kDisabledBorder = 0xFF484C50;
constexpr uint32_t kDisabledFace = 0xFF2C3034;
constexpr uint32_t kDisabledLabel = 0xFF686C70;
constexpr uint32_t kLineText = 0xFFC8D0D8;

constexpr int kFontId = 0;

}  // namespace

PanelStrip::PanelStrip(int displayWidth, bool keysEnabled) : keysEnabled_(keysEnabled) {
    // Quietly: the program prints its own font's lines, and the console must stay the device's.
    auto font = std::make_unique<gui::Font>();
    font->LoadQuietly(gui::kBuiltinFont, gui::kBuiltinFontSize);
    for (const PanelKey& k : kPanelKeys) {
        if (k.button)
            buttons_.push_back({k.name, k.code, {}});
    }
    // Measured on "Ag" to take both a tall and a descending letter.
    lineHeight_ = gui::TextBounds(*font, "Ag").Height() + kLineSpacing;
    // Tall enough for kLines rows or a button, whichever is more, plus a margin above and below:
    // rows of 14 give max(30, 70) + 12 = 82.
    height_ = std::max(kButtonHeight, static_cast<int>(kLines) * lineHeight_) + 2 * kMargin;
    const int buttonTop = (height_ - kButtonHeight) / 2;
    int x = kMargin;
    for (Button& b : buttons_) {
        // A label's width plus padding, but at least 64: a label 30 wide gives 64, one 60 wide
        // gives 76.
        const int w =
            std::max(kMinButtonWidth, gui::TextBounds(*font, b.label).Width() + kLabelPadding);
        b.box = gui::Rect(x, buttonTop, w, kButtonHeight);
        x += w + kMargin;
    }
    // x is now past the last button and its margin; the strip is wider than the display only when
    // the pane would get less than kMinLineWidth.
    width_ = std::max(displayWidth, x + kMinLineWidth + kMargin);
    // The pane starts a further margin past the buttons and stops a margin short of the strip's
    // right and bottom edges.
    lineBox_ =
        gui::Rect::FromEdges(x + kMargin, kMargin, width_ - kMargin - 1, height_ - kMargin - 1);
    engine_ = std::make_unique<gui::ScreenEngineLpc>(nullptr, width_, height_, 0);
    engine_->RegisterFont(kFontId, std::move(font));
    engine_->SelectFont(kFontId);
}

uint16_t PanelStrip::ButtonAt(int x, int y) const {
    if (!keysEnabled_)
        return 0;
    for (const Button& b : buttons_) {
        if (b.box.Contains(x, y))
            return b.code;
    }
    return 0;
}

bool PanelStrip::SetPressed(uint16_t code) {
    if (code == pressed_)
        return false;
    pressed_ = code;
    stale_ = true;
    return true;
}

bool PanelStrip::SetLines(const std::vector<std::string>& lines) {
    // Keeps only the newest kLines: of 7 lines the last 5, and fewer lines whole.
    const size_t shown = std::min(lines.size(), kLines);
    const std::vector<std::string> last(lines.end() - static_cast<std::ptrdiff_t>(shown),
                                        lines.end());
    // Identical lines leave stale_ alone, so repeated calls cause no repaint.
    if (last == lines_)
        return false;
    lines_ = last;
    stale_ = true;
    return true;
}

const std::vector<uint16_t>& PanelStrip::Pixels() {
    if (stale_)
        Draw();
    stale_ = false;
    return engine_->Canvas().buffer;
}

void PanelStrip::FillBox(const gui::Rect& box, uint32_t border, uint32_t face) {
    engine_->SetPenColour(border);
    engine_->SetFillColour(face);
    std::vector<gui::Span> spans;
    for (int32_t y = box.top; y <= box.bottom; ++y) {
        // Top and bottom rows are drawn as one edge span; each row between has a one-pixel start
        // and Width() - 2 of fill, putting the face inside the border.
        const bool edge = y == box.top || y == box.bottom;
        spans.push_back(edge ? gui::Span{box.left, y, box.Width(), 0, 0}
                             : gui::Span{box.left, y, 1, box.Width() - 2, 1});
    }
    engine_->DrawSpans(spans.data(), static_cast<int>(spans.size()));
}

void PanelStrip::Draw() {
    FillBox(gui::Rect(0, 0, width_, height_), kBackground, kBackground);
    const gui::Font& font = *engine_->CurrentFont();
    for (const Button& b : buttons_) {
        const bool held = keysEnabled_ && b.code == pressed_;
        FillBox(b.box, keysEnabled_ ? kBorder : kDisabledBorder,
                !keysEnabled_ ? kDisabledFace
                : held        ? kHeldFace
                              : kFace);
        const gui::Rect text = gui::TextBounds(font, b.label);
        // Centres the label's measured bounds in the box; subtracting text.left and text.top moves
        // from the bounds' corner to the drawing origin.
        const int32_t x = b.box.left + (b.box.Width() - text.Width()) / 2 - text.left;
        const int32_t y = b.box.top + (b.box.Height() - text.Height()) / 2 - text.top;
        engine_->SetPenColour(keysEnabled_ ? kLabel : kDisabledLabel);
        engine_->DrawText(x, y, b.label, &b.box);
    }
    // The newest line at the bottom, as on a terminal; each clipped to its row of the pane.
    const gui::Rect text = gui::TextBounds(font, "Ag");
    engine_->SetPenColour(kLineText);
    // Rows stack upward from the pane's bottom: 3 lines of height 16 in a pane ending at 87 start
    // at 88 - 48 = 40.
    int32_t top = lineBox_.bottom + 1 - static_cast<int32_t>(lines_.size()) * lineHeight_;
    for (const std::string& line : lines_) {
        const gui::Rect row =
            gui::Rect::FromEdges(lineBox_.left, top, lineBox_.right, top + lineHeight_ - 1);
        engine_->DrawText(row.left, row.top + kLineSpacing / 2 - text.top, line.c_str(), &row);
        top += lineHeight_;
    }
}
