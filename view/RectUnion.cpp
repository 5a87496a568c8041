#include "RectUnion.h"

#include <algorithm>
#include <utility>

namespace zanto {

namespace {

struct Span {
    int Left = 0;
    int Right = 0; // one past the last column
    bool operator==(const Span&) const = default;
};

} // namespace

QRegion UnionOf(const std::vector<QRect>& rects)
{
    std::vector<QRect> shown;
    shown.reserve(rects.size());
    std::vector<int> edges;
    edges.reserve(rects.size() * 2);
    for (const QRect& rect : rects)
        if (!rect.isEmpty()) {
            shown.push_back(rect);
            edges.push_back(rect.top());
            edges.push_back(rect.bottom() + 1);
        }
    if (shown.size() < 2)
        return shown.empty() ? QRegion() : QRegion(shown.front());
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Each band between two edges gets the merged spans of the rectangles across it; a band
    // with the same spans as the one right above it only makes that one taller, as in
    // QRegion's own form.
    std::vector<QRect> banded;
    std::vector<Span> spans, above;
    std::size_t aboveFirst = 0;
    int aboveBottom = 0; // one past the band above's last row
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
        const int top = edges[band];
        const int bottom = edges[band + 1];
        spans.clear();
        for (const QRect& rect : shown)
            if (rect.top() <= top && rect.bottom() + 1 >= bottom)
                spans.push_back({rect.left(), rect.right() + 1});
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.Left < b.Left; });
        std::size_t merged = 0;
        for (const Span& span : spans) {
            if (merged > 0 && span.Left <= spans[merged - 1].Right)
                spans[merged - 1].Right = std::max(spans[merged - 1].Right, span.Right);
            else
                spans[merged++] = span;
        }
        spans.resize(merged);
        if (spans.empty())
            continue;
        if (top == aboveBottom && spans == above) {
            for (std::size_t i = aboveFirst; i < banded.size(); ++i)
                banded[i].setBottom(bottom - 1);
        } else {
            aboveFirst = banded.size();
            for (const Span& span : spans)
                banded.emplace_back(QPoint(span.Left, top), QPoint(span.Right - 1, bottom - 1));
            std::swap(above, spans);
        }
        aboveBottom = bottom;
    }
    QRegion region;
    region.setRects(banded.data(), static_cast<int>(banded.size()));
    return region;
}

} // namespace zanto
