#include "WallFill.h"

#include "CornerTable.h"
#include "ImageRows.h"
#include "RasterRules.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace zanto {

namespace {

struct Point {
    qreal X = 0;
    qreal Y = 0;
};

Point OnScreen(const QPoint& corner, qreal ratio)
{
    return {PenMiddle(ratio, corner.x()), PenMiddle(ratio, corner.y())};
}

// The brush's colour, opaque, and the pen's.
struct Colours {
    QRgb Inside = 0;
    QRgb Outline = 0;

    explicit Colours(QRgb inside)
        : Inside(inside | 0xff000000)
        , Outline(OutlineRgb())
    {
    }
};

// std::floor for a screen coordinate, which lies well within int: without SSE4.1 the
// compiler's floor costs more than the rest of a row's arithmetic.
int Floor(qreal v)
{
    const int truncated = static_cast<int>(v);
    return v < truncated ? truncated - 1 : truncated;
}

// The first column whose centre lies beyond from: a span takes the columns whose centres lie
// in the half-open interval (from, to], as Qt's raster takes a pixel whose centre lies on the
// far boundary, not one on the near.
int FirstColumn(qreal from)
{
    return Floor(from - 0.5) + 1;
}

// The rows whose centres c satisfy after(c) and before(c), which hold from some row on and up
// to some row: found from estimates near the bounds and then by the tests themselves, so that a
// row belongs exactly where the test on its centre says.
template <typename After, typename Before>
std::array<int, 2> RowsWhere(qreal low, qreal high, After after, Before before)
{
    int first = Floor(low - 0.5) - 1;
    while (!after(first + 0.5))
        ++first;
    int last = Floor(high - 0.5) + 1;
    while (!before(last + 0.5))
        --last;
    return {first, last};
}

bool Slanted(const Point& a, const Point& b)
{
    return a.X != b.X && a.Y != b.Y;
}

// Where rule 5 holds for the piece.
bool Fits(const std::array<Point, 4>& corners, qreal ratio)
{
    if (!SlantedEdgesHold(ratio))
        return false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners.at(i);
        const Point& b = corners.at((i + 1) % corners.size());
        const Point& c = corners.at((i + 2) % corners.size());
        if ((a.X == b.X && a.Y == b.Y) || (!Slanted(a, b) && !Slanted(b, c)))
            return false;
    }
    return true;
}

// An edge the fill's centre lines cross: its crossing with a row's centre line, computed as
// a.X + (b.X - a.X) * (centre - a.Y) / (b.Y - a.Y) on every row, so every row gets the same
// column whichever way the pieces are shared out.
struct FillEdge {
    std::array<int, 2> Rows{}; // whose centre lines cross it, ends included
    qreal X = 0;
    qreal Y = 0;
    qreal Dx = 0;
    qreal Dy = 0;
    qreal Top = 0;
    qreal Bottom = 0;
};

// The pen along one edge: on the rows whose centre lies in (Low, High], the columns of the
// band of the pen's width for an edge along an axis, Columns, fixed; for a slanted one those
// whose centres lie within Reach of its line, at most half a pen beyond its ends.
struct StrokeEdge {
    std::array<int, 2> Rows{}; // whose centres lie in (Low, High]
    qreal Low = 0;
    qreal High = 0;
    bool Straight = false;
    std::array<int, 2> Columns{};
    qreal X = 0;
    qreal Y = 0;
    qreal Slope = 0;
    qreal Reach = 0;
    qreal Left = 0;  // its left end less half a pen
    qreal Right = 0; // its right end and half a pen
};

// A span fixed for every row of a stretch.
struct FixedSpan {
    int First = 0;
    int Last = 0; // excluded
    bool Outline = false;
};

// Rows of a piece that the same edges take part in, the rows after the stretch before up to
// Last. Where all of them lie along the axes, every row gets the same spans, worked out once.
struct Stretch {
    int Last = 0;
    unsigned FillEdges = 0;   // bit i: the fill's edge i is crossed
    unsigned StrokeEdges = 0; // bit i: the pen along edge i covers the row
    bool Steady = false;
    std::array<FixedSpan, 5> Spans{};
    int SpanCount = 0;
};

// A piece's corners on the screen, checked to fit the filler, with what its rows need.
struct PreparedPiece {
    std::array<FillEdge, 4> Fill;
    int FillEdges = 0;
    std::array<StrokeEdge, 4> Stroke;
    int First = 0; // the rows the piece may touch
    int Last = -1;
    std::size_t Stretches = 0; // the first of its stretches, from First to Last, the others after it
};

// The spans of the piece on row y of the stretch, in the order they are painted: the brush
// between the lowest and the highest crossing of the row's centre line with the edges, then
// the pen along each edge. Gives each to span(first, last, outline), its columns first ..
// last - 1.
template <typename Take>
void Spans(const PreparedPiece& piece, const Stretch& stretch, int y, Take&& span)
{
    const qreal centre = y + 0.5;
    qreal from = 1e300;
    qreal to = -1e300;
    for (int i = 0; i < piece.FillEdges; ++i) {
        if ((stretch.FillEdges & (1U << i)) == 0)
            continue;
        const FillEdge& edge = piece.Fill[static_cast<std::size_t>(i)];
        // Along an axis the quotient is a zero, which leaves the column as it is.
        const qreal x = edge.Dx == 0 ? edge.X : edge.X + edge.Dx * (centre - edge.Y) / edge.Dy;
        from = std::min(from, x);
        to = std::max(to, x);
    }
    if (from <= to)
        span(FirstColumn(from), FirstColumn(to), false);
    for (std::size_t i = 0; i < piece.Stroke.size(); ++i) {
        if ((stretch.StrokeEdges & (1U << i)) == 0)
            continue;
        const StrokeEdge& edge = piece.Stroke[i];
        if (edge.Straight) {
            span(edge.Columns[0], edge.Columns[1], true);
            continue;
        }
        const qreal along = edge.X + edge.Slope * (centre - edge.Y);
        span(FirstColumn(std::max(along - edge.Reach, edge.Left)),
             FirstColumn(std::min(along + edge.Reach, edge.Right)), true);
    }
}

// Cuts the piece's rows where an edge starts or stops taking part.
void FindStretches(PreparedPiece& piece, std::vector<Stretch>& stretches)
{
    std::array<int, 18> starts{piece.First, piece.Last + 1};
    std::size_t cuts = 2;
    const auto cut = [&](const std::array<int, 2>& rows) {
        for (const int start : {rows[0], rows[1] + 1})
            starts.at(cuts++) = std::clamp(start, piece.First, piece.Last + 1);
    };
    for (int i = 0; i < piece.FillEdges; ++i)
        cut(piece.Fill[static_cast<std::size_t>(i)].Rows);
    for (const StrokeEdge& edge : piece.Stroke)
        cut(edge.Rows);
    const auto end = starts.begin() + static_cast<std::ptrdiff_t>(cuts);
    std::sort(starts.begin(), end);
    cuts = static_cast<std::size_t>(std::unique(starts.begin(), end) - starts.begin());
    piece.Stretches = stretches.size();
    const auto within = [](const std::array<int, 2>& rows, int y) { return rows[0] <= y && y <= rows[1]; };
    for (std::size_t k = 0; k + 1 < cuts; ++k) {
        const int y = starts[k];
        Stretch stretch;
        stretch.Last = starts[k + 1] - 1;
        stretch.Steady = true;
        for (int i = 0; i < piece.FillEdges; ++i) {
            const FillEdge& edge = piece.Fill[static_cast<std::size_t>(i)];
            if (within(edge.Rows, y)) {
                stretch.FillEdges |= 1U << i;
                stretch.Steady = stretch.Steady && edge.Dx == 0;
            }
        }
        for (std::size_t i = 0; i < piece.Stroke.size(); ++i)
            if (within(piece.Stroke[i].Rows, y)) {
                stretch.StrokeEdges |= 1U << i;
                stretch.Steady = stretch.Steady && piece.Stroke[i].Straight;
            }
        if (stretch.Steady)
            Spans(piece, stretch, y, [&](int first, int last, bool outline) {
                stretch.Spans.at(static_cast<std::size_t>(stretch.SpanCount++)) = {first, last, outline};
            });
        stretches.push_back(stretch);
    }
}

std::array<int, 2> StrokeRows(const StrokeEdge& edge)
{
    return RowsWhere(
        edge.Low, edge.High, [&](qreal centre) { return centre > edge.Low; },
        [&](qreal centre) { return centre <= edge.High; });
}

// The edge a-b of the corners the pen runs on; half is half the pen's width.
StrokeEdge PrepareStroke(const Point& a, const Point& b, qreal half)
{
    StrokeEdge edge;
    const qreal left = std::min(a.X, b.X);
    const qreal right = std::max(a.X, b.X);
    const qreal top = std::min(a.Y, b.Y);
    const qreal bottom = std::max(a.Y, b.Y);
    edge.Left = left - half;
    edge.Right = right + half;
    if (a.Y == b.Y) {
        edge.Low = a.Y - half;
        edge.High = a.Y + half;
        edge.Rows = StrokeRows(edge);
        edge.Straight = true;
        edge.Columns = {FirstColumn(edge.Left), FirstColumn(edge.Right)};
        return edge;
    }
    const qreal middle = (top + bottom) / 2;
    const qreal reach = (bottom - top) / 2 + half;
    edge.Low = middle - reach;
    edge.High = middle + reach;
    edge.Rows = StrokeRows(edge);
    if (a.X == b.X) {
        edge.Straight = true;
        edge.Columns = {FirstColumn(a.X - half), FirstColumn(a.X + half)};
        return edge;
    }
    edge.X = a.X;
    edge.Y = a.Y;
    edge.Slope = (b.X - a.X) / (b.Y - a.Y);
    edge.Reach = half * std::sqrt(1 + edge.Slope * edge.Slope);
    return edge;
}

// The piece, its stretches added to the others.
std::optional<PreparedPiece> Prepare(const WallPiece& piece, qreal ratio, std::vector<Stretch>& stretches)
{
    std::array<Point, 4> corners;
    std::array<Point, 4> filled; // at ratio 1 Qt fills the polygon at its coordinates, unshifted
    const qreal shift = ratio == 1.0 ? -0.5 : 0.0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        corners.at(i) = OnScreen(piece.at(i), ratio);
        filled.at(i) = {corners.at(i).X + shift, corners.at(i).Y + shift};
    }
    if (!Fits(corners, ratio))
        return std::nullopt;
    PreparedPiece prepared;
    const qreal half = ratio / 2;
    qreal top = corners[0].Y;
    qreal bottom = top;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const std::size_t next = (i + 1) % corners.size();
        prepared.Stroke.at(i) = PrepareStroke(corners.at(i), corners.at(next), half);
        top = std::min(top, corners.at(i).Y);
        bottom = std::max(bottom, corners.at(i).Y);
        const Point& a = filled.at(i);
        const Point& b = filled.at(next);
        if (a.Y != b.Y) {
            FillEdge& edge = prepared.Fill.at(static_cast<std::size_t>(prepared.FillEdges++));
            edge = {{}, a.X, a.Y, b.X - a.X, b.Y - a.Y, std::min(a.Y, b.Y), std::max(a.Y, b.Y)};
            edge.Rows = RowsWhere(
                edge.Top, edge.Bottom, [&](qreal centre) { return !(centre < edge.Top); },
                [&](qreal centre) { return !(centre > edge.Bottom); });
        }
    }
    prepared.First = static_cast<int>(std::floor(top - half));
    prepared.Last = static_cast<int>(std::ceil(bottom + half));
    FindStretches(prepared, stretches);
    return prepared;
}

// The piece on row y, which lies in the stretch.
void FillRow(const ImageRows& rows, const PreparedPiece& piece, const Stretch& stretch, const Colours& colours, int y)
{
    if (stretch.Steady) {
        for (int i = 0; i < stretch.SpanCount; ++i) {
            const FixedSpan& span = stretch.Spans[static_cast<std::size_t>(i)];
            rows.Fill(y, span.First, span.Last, span.Outline ? colours.Outline : colours.Inside);
        }
        return;
    }
    Spans(piece, stretch, y, [&](int first, int last, bool outline) {
        rows.Fill(y, first, last, outline ? colours.Outline : colours.Inside);
    });
}

// The pieces on rows first to last, every row whole before the next, so that a row is written
// while it is in the cache: cleared first where asked, then each piece that reaches it in
// their order, so each pixel ends as it would one piece after the other.
void FillBand(const ImageRows& rows, const std::vector<PreparedPiece>& pieces, const std::vector<Stretch>& stretches,
              const std::vector<int>& byFirstRow, const Colours& colours, int first, int last,
              std::optional<QRgb> clear, const std::optional<ImageRows>& twin)
{
    const auto rowBytes = static_cast<std::size_t>(rows.Width()) * sizeof(QRgb);
    struct Reaching {
        int Piece = 0;
        std::size_t Stretch = 0;
    };
    std::vector<Reaching> active; // by piece, ascending
    auto next = byFirstRow.begin();
    for (int y = first; y <= last; ++y) {
        for (; next != byFirstRow.end() && pieces[static_cast<std::size_t>(*next)].First <= y; ++next)
            if (pieces[static_cast<std::size_t>(*next)].Last >= y)
                active.insert(std::upper_bound(active.begin(), active.end(), *next,
                                               [](int index, const Reaching& piece) { return index < piece.Piece; }),
                              {*next, pieces[static_cast<std::size_t>(*next)].Stretches});
        if (clear)
            rows.Fill(y, 0, rows.Width(), *clear);
        const bool touched = clear || !active.empty();
        bool ended = false;
        for (Reaching& reaching : active) {
            const PreparedPiece& piece = pieces[static_cast<std::size_t>(reaching.Piece)];
            while (stretches[reaching.Stretch].Last < y)
                ++reaching.Stretch;
            FillRow(rows, piece, stretches[reaching.Stretch], colours, y);
            ended = ended || piece.Last <= y;
        }
        // The finished row, still in the cache, costs the twin only the writing.
        if (twin && touched)
            std::memcpy(twin->Row(y), rows.Row(y), rowBytes);
        if (ended)
            std::erase_if(active, [&](const Reaching& reaching) {
                return pieces[static_cast<std::size_t>(reaching.Piece)].Last <= y;
            });
    }
}

// Where each of at most bands bands of rows starts, and the end: about the same work in each,
// a row costing its pixels and a piece's share for every piece that reaches it, since the
// rows across the walls' near and far edges meet many more pieces than those between.
std::vector<int> BandStarts(const std::vector<PreparedPiece>& run, const ImageRows& rows, int bands)
{
    constexpr int64_t PieceRow = 256; // pixels a piece costs on a row besides its own
    const int height = rows.Height();
    bands = std::clamp(bands, 1, std::max(1, height));
    std::vector<int> starts{0};
    if (bands > 1) {
        std::vector<int64_t> reaching(static_cast<std::size_t>(height) + 1);
        for (const PreparedPiece& piece : run) {
            const int first = std::max(0, piece.First);
            const int last = std::min(height - 1, piece.Last);
            if (first <= last) {
                ++reaching[static_cast<std::size_t>(first)];
                --reaching[static_cast<std::size_t>(last) + 1];
            }
        }
        std::vector<int64_t> work(static_cast<std::size_t>(height) + 1);
        int64_t pieces = 0;
        for (int y = 0; y < height; ++y) {
            pieces += reaching[static_cast<std::size_t>(y)];
            const auto row = static_cast<std::size_t>(y);
            work[row + 1] = work[row] + rows.Width() + PieceRow * pieces;
        }
        for (int band = 1; band < bands; ++band) {
            const int64_t share = work.back() * band / bands;
            const auto at = std::lower_bound(work.begin(), work.end(), share);
            const int start = static_cast<int>(at - work.begin());
            if (start > starts.back() && start < height)
                starts.push_back(start);
        }
    }
    starts.push_back(height);
    return starts;
}

} // namespace

std::vector<WallPiece> AllWallPieces(const CornerTable& table)
{
    std::vector<WallPiece> pieces;
    const int32_t n = table.FieldCount();
    if (n <= 0)
        return pieces;
    pieces.reserve(static_cast<std::size_t>(table.Deep() + 1) * static_cast<std::size_t>(n) * 4);
    for (int32_t i = 0; i <= table.Deep(); ++i)
        for (int32_t j = 0; j < n; ++j) {
            const std::array<WallPiece, 4> four = WallPieces(table.Cube(j, 0, i), table.Cube(j, n - 1, i),
                                                             table.Cube(0, j, i), table.Cube(n - 1, j, i));
            pieces.insert(pieces.end(), four.begin(), four.end());
        }
    return pieces;
}

std::vector<WallPiece> AllWallPieces(const PitShape& shape)
{
    CornerTable table;
    table.Update(shape);
    return AllWallPieces(table);
}

bool FillWallPiece(QImage& bitmap, const WallPiece& piece, QRgb inside)
{
    std::vector<Stretch> stretches;
    const std::optional<PreparedPiece> prepared = Prepare(piece, bitmap.devicePixelRatio(), stretches);
    if (!prepared)
        return false;
    const ImageRows rows(bitmap);
    const Colours colours(inside);
    std::size_t stretch = 0;
    for (int y = std::max(0, prepared->First); y <= std::min(rows.Height() - 1, prepared->Last); ++y) {
        while (stretches[stretch].Last < y)
            ++stretch;
        // Every row from the edges, none from a stretch's fixed spans.
        Spans(*prepared, stretches[stretch], y, [&](int first, int last, bool outline) {
            rows.Fill(y, first, last, outline ? colours.Outline : colours.Inside);
        });
    }
    return true;
}

void FillWallPieces(QPainter& canvas, QImage& bitmap, const std::vector<WallPiece>& pieces, int threads,
                    std::optional<QRgb> clear, QPainter* twin)
{
    std::optional<ImageRows> twinRows;
    if (twin != nullptr) {
        // Rows of another size or kind could not take the rows' bytes.
        const auto* image = dynamic_cast<const QImage*>(twin->device());
        if (image == nullptr || image->size() != bitmap.size() || image->format() != bitmap.format())
            throw std::invalid_argument("the walls' twin is not a bitmap like theirs");
        twinRows = ImageRows::Behind(*twin);
    }
    const ImageRows rows(bitmap);
    const Colours colours(canvas.brush().color().rgb());
    std::vector<PreparedPiece> run;
    run.reserve(pieces.size());
    std::vector<Stretch> stretches;
    stretches.reserve(pieces.size() * 8); // a piece has about six
    std::vector<int> byFirstRow;
    const auto fillRun = [&] {
        byFirstRow.resize(run.size());
        std::iota(byFirstRow.begin(), byFirstRow.end(), 0);
        std::stable_sort(byFirstRow.begin(), byFirstRow.end(), [&](int a, int b) {
            return run[static_cast<std::size_t>(a)].First < run[static_cast<std::size_t>(b)].First;
        });
        const std::vector<int> starts = BandStarts(run, rows, run.size() < 64 && !clear ? 1 : threads);
        // No two threads write the same row.
        const auto fillBand = [&](std::size_t band) {
            FillBand(rows, run, stretches, byFirstRow, colours, starts[band], starts[band + 1] - 1, clear, twinRows);
        };
        std::vector<std::thread> helpers;
        helpers.reserve(starts.size() - 2);
        std::size_t band = 1;
        try {
            for (; band + 1 < starts.size(); ++band)
                helpers.emplace_back(fillBand, band);
        } catch (const std::system_error&) {
            // No thread to be had: this one fills what is left.
            for (; band + 1 < starts.size(); ++band)
                fillBand(band);
        }
        fillBand(0);
        for (std::thread& helper : helpers)
            helper.join();
        run.clear();
        stretches.clear();
        clear.reset();
    };
    for (const WallPiece& piece : pieces) {
        std::optional<PreparedPiece> prepared = Prepare(piece, bitmap.devicePixelRatio(), stretches);
        if (prepared) {
            run.push_back(*prepared);
            continue;
        }
        fillRun();
        canvas.drawPolygon(piece.data(), static_cast<int>(piece.size()));
        if (twin != nullptr)
            twin->drawPolygon(piece.data(), static_cast<int>(piece.size()));
    }
    fillRun();
}

QImage FilledWalls(const PitShape& shape, qreal ratio, int threads)
{
    return PaintedWalls(shape, ratio, [&](QPainter& canvas, QImage& walls) {
        FillWallPieces(canvas, walls, AllWallPieces(shape), threads);
        DrawFloor(canvas, shape);
    });
}

} // namespace zanto
