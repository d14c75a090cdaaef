/*
 * Fills a closed polygon row by row under the even-odd rule. Rasterize first turns each
 * non-horizontal side into an edge with a 16.16 x and a per-row step, and files it in a bucket
 * list keyed by its first row. It then walks the rows downward, keeping a linked list of active
 * edges, sorting their crossings and emitting one span between each pair. buckets_, edges_,
 * active_, crossings_ and spanCount_ are members that every call resets, so one object handles one
 * polygon at a time. Edges meeting at a vertex where the outline keeps going up or down are
 * trimmed, so that vertex's row counts one crossing, not two.
 */
#include "gui/engine/PolygonRasterizer.h"

#include <algorithm>
#include <cstdlib>

namespace gui {

// Capacities are only reserved here; Rasterize sizes buckets_ and clears edges_ itself on every
// call.
PolygonRasterizer::PolygonRasterizer() {
    buckets_.reserve(320);
    edges_.reserve(500);
}

// Clears spans, adds the polygon's rows and returns how many spans it added; fewer than two points
// or any coordinate beyond kMaxCoordinate gives none. Example: the square
// (0,0),(10,0),(10,10),(0,10) has crossings at 0.5 and 10.5 on rows 0 to 10, so it gives eleven
// spans starting at x 0, each 10 wide: the right column is left out and the bottom row is kept.
int PolygonRasterizer::Rasterize(const Point* points, int count, std::vector<Span>* spans) {
    spans->clear();
    spanCount_ = 0;
    active_ = -1;
    if (count < 2)
        return 0;
    int32_t minY = kMaxCoordinate, maxY = -kMaxCoordinate;
    for (int i = 0; i < count; ++i) {
        if (std::abs(points[i].x) > kMaxCoordinate || std::abs(points[i].y) > kMaxCoordinate)
            return 0;
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    minY_ = static_cast<int16_t>(minY);
    // One list head per row from minY to maxY + 1, with -1 meaning empty; edges chain through
    // Edge::next as indices into edges_, so growing the vector never leaves a link dangling.
    buckets_.assign(static_cast<size_t>(std::max(maxY - minY + 2, 0)), -1);
    edges_.clear();
    edges_.reserve(static_cast<size_t>(count));

    for (int i = 0; i < count; ++i) {
        const int n = (i + 1) % count;
        const Point& a = points[i];
        const Point& b = points[n];
        // A horizontal side adds no crossing; the sides next to it end and start on its row
        // instead.
        if (a.y == b.y)
            continue;
        // The first vertex after n whose y differs from n's tells whether the outline goes on
        // in the same direction through n.
        int f = (n + 1) % count;
        while (points[f].y == b.y && f != n)
            f = (f + 1) % count;
        const int32_t fy = points[f].y;
        Edge e{};
        // Every edge runs top to bottom whatever the outline's direction: x starts at the centre
        // of the upper vertex's pixel in 16.16, and step is the change per row, truncated toward
        // zero.
        if (a.y < b.y) {
            e.first = static_cast<int16_t>(a.y);
            e.last = static_cast<int16_t>(b.y);
            e.step = static_cast<int32_t>((static_cast<int64_t>(b.x - a.x) * 65536) / (b.y - a.y));
            e.x = a.x * 65536 + 32768;
            // The outline goes on downward through b, so the following edge already starts on b's
            // row; ending one row early leaves that row with a single crossing.
            if (b.y < fy)
                e.last = static_cast<int16_t>(b.y - 1);
        } else {
            e.first = static_cast<int16_t>(b.y);
            e.last = static_cast<int16_t>(a.y);
            e.step = static_cast<int32_t>((static_cast<int64_t>(a.x - b.x) * 65536) / (a.y - b.y));
            e.x = b.x * 65536 + 32768;
            // The outline goes on upward through b, so the following side already ends on b's row;
            // this edge starts a row lower, with x moved one step to match. At peaks and valleys
            // both edges keep the row and pair up there.
            if (fy < b.y) {
                e.first = static_cast<int16_t>(b.y + 1);
                e.x += e.step;
            }
        }
        // Pushed onto the front of the bucket for its first row.
        int32_t& head = buckets_[static_cast<size_t>(e.first - minY_)];
        e.next = head;
        head = static_cast<int32_t>(edges_.size());
        edges_.push_back(e);
    }

    // Walks rows down from minY and stops at the first row whose active list is still empty after
    // the update; at maxY + 1 every edge has been dropped and the bucket is empty.
    for (int32_t y = minY;; ++y) {
        // Drop finished edges, then append the edges that start on this row.
        int32_t* link = &active_;
        while (*link >= 0) {
            if (edges_[*link].last < y) {
                *link = edges_[*link].next;
            } else {
                link = &edges_[*link].next;
            }
        }
        const size_t bucket = static_cast<size_t>(y - minY_);
        if (bucket < buckets_.size()) {
            *link = buckets_[bucket];
        }
        if (active_ < 0)
            break;

        // Insertion sort: each edge's x, taken before stepping, is placed among those already
        // taken, so crossings_ stays ascending.
        int crossings = 0;
        for (int32_t e = active_; e >= 0; e = edges_[e].next) {
            const int32_t x = edges_[e].x;
            // Not past the last row: one step more can leave 32 bits for a steep edge.
            if (y < edges_[e].last)
                edges_[e].x += edges_[e].step;
            if (crossings == kMaxCrossings)
                continue;  // more than the shapes drawn here need
            int j = crossings++;
            while (j > 0 && crossings_[j - 1] > x) {
                crossings_[j] = crossings_[j - 1];
                --j;
            }
            crossings_[j] = x;
        }
        // An odd count repeats the last crossing; that pair has zero width and makes no span, so
        // the unpaired crossing is dropped.
        if (crossings % 2 != 0 && crossings < kMaxCrossings) {
            crossings_[crossings] = crossings_[crossings - 1];
            ++crossings;
        }
        for (int k = 0; k + 1 < crossings; k += 2) {
            // Shifting by 16 takes each crossing's pixel; the span covers xl up to, but not
            // including, xr.
            const int32_t xl = crossings_[k] >> 16, xr = crossings_[k + 1] >> 16;
            if (xr - xl > 0) {
                spans->push_back({xl, y, 0, xr - xl, 0});
                ++spanCount_;
            }
        }
    }
    return spanCount_;
}

}  // namespace gui
