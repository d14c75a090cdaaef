#include "gui/engine/DirtyRegion.h"

#include <algorithm>

namespace gui {

namespace {

// How many times a new rectangle is cut around the ones it overlaps before it is simply joined:
// bounds the work of one Add while the usual cases (one or two cuts) stay exact.
constexpr int kMaxCutDepth = 3;

int64_t AreaOf(const Rect& r) {
    return static_cast<int64_t>(r.Width()) * r.Height();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// One copy of the union costs no more pixels than copying both. At equal cost (edge to edge, same
// rows or columns) one rectangle still wins: one copy set up instead of two, and a slot kept free.
bool WorthJoining(const Rect& a, const Rect& b) {
    return AreaOf(Rect::Union(a, b)) <= AreaOf(a) + AreaOf(b);
}

// Past the last cut nothing may stay overlapped: what is not worth joining is joined anyway.
bool MustJoin(const Rect& a, const Rect& b) {
    return WorthJoining(a, b) || Overlap(a, b);
}

}  // namespace

void DirtyRegion::Add(const Rect& r) {
    Insert(r, 0);
}

void DirtyRegion::Insert(const Rect& r, int depth) {
    Rect joined = r;
    // A union may reach rectangles the new one could not join: join until nothing is worth it.
    while (JoinFirst(&joined, depth < kMaxCutDepth ? WorthJoining : MustJoin)) {
    }
    if (depth < kMaxCutDepth) {
        for (int i = 0; i < count_; ++i) {
            if (Overlap(joined, rects_[i])) {
                // Joining would copy more than both do: keep only what lies outside.
                const Rect kept = rects_[i];
                CutAround(joined, kept, depth + 1);
                return;
            }
        }
    }
    if (count_ == kMaxRects) {
        // Full: the new rectangle joins the one it grows least, and that union may meet others.
        int best = 0;
        int64_t bestWaste = 0;
        for (int i = 0; i < count_; ++i) {
            const int64_t waste =
                AreaOf(Rect::Union(joined, rects_[i])) - AreaOf(joined) - AreaOf(rects_[i]);
            if (i == 0 || waste < bestWaste) {
                best = i;
                bestWaste = waste;
            }
        }
        const Rect grown = Rect::Union(joined, rects_[best]);
        Remove(best);
        Insert(grown, kMaxCutDepth);
        return;
    }
    rects_[count_++] = joined;
}

bool DirtyRegion::JoinFirst(Rect* joined, bool (*join)(const Rect&, const Rect&)) {
    for (int i = 0; i < count_; ++i) {
        if (join(*joined, rects_[i])) {
            *joined = Rect::Union(*joined, rects_[i]);
            Remove(i);
            return true;
        }
    }
    return false;
}

void DirtyRegion::CutAround(const Rect& r, const Rect& hole, int depth) {
    // The bands above and below the hole span r's width; left and right of it only its rows.
    const int32_t top = std::max(r.top, hole.top), bottom = std::min(r.bottom, hole.bottom);
    if (r.top < hole.top)
        Insert(Rect::FromEdges(r.left, r.top, r.right, hole.top - 1), depth);
    if (r.bottom > hole.bottom)
        Insert(Rect::FromEdges(r.left, hole.bottom + 1, r.right, r.bottom), depth);
    if (r.left < hole.left)
        Insert(Rect::FromEdges(r.left, top, hole.left - 1, bottom), depth);
    if (r.right > hole.right)
        Insert(Rect::FromEdges(hole.right + 1, top, r.right, bottom), depth);
}

void DirtyRegion::Remove(int i) {
    rects_[i] = rects_[count_ - 1];
    --count_;
}

int64_t DirtyRegion::Area() const {
    int64_t area = 0;
    for (const Rect& r : *this)
        area += AreaOf(r);
    return area;
}

}  // namespace gui
