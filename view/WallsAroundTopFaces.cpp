#include "WallsAroundTopFaces.h"

#include "CornerTable.h"
#include "FaceFill.h"
#include "RasterRules.h"
#include "Stamps.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zanto {

namespace {

using Spans = std::vector<std::array<int32_t, 2>>; // columns first .. last - 1, in order

// The screen rows and columns one row of layer 0's faces will paint over.
struct FaceRow {
    int32_t Top = 0;
    int32_t Bottom = 0;   // excluded
    int32_t EdgeRows = 0; // rows at its top and bottom that take the edge spans
    Spans Inner;
    Spans Edge;
};

// Row j of the faces: the spans of each face filled at whole screen pixels by rule 1, else
// stamped by rule 4, whose holes near the corners keep the walls.
void FindFaceRow(FaceRow& faces, const QImage& stack, const CornerTable& table, const CellLayer& top, int32_t j)
{
    const qreal ratio = stack.devicePixelRatio();
    faces.Top = faces.Bottom = faces.EdgeRows = 0;
    faces.Inner.clear();
    faces.Edge.clear();
    for (int32_t i = 0; i < table.FieldCount(); ++i) {
        const Pixel topLeft = table.Corner(i, j, 0);
        const Pixel bottomRight = table.Corner(i + 1, j + 1, 0);
        if (top[i][j] == 0)
            continue;
        const FaceRaster raster = FillableFace(stack, topLeft, bottomRight);
        if (raster.Scale != 0) {
            const int32_t scale = raster.Scale;
            faces.Top = scale * topLeft.Y;
            faces.Bottom = scale * bottomRight.Y;
            faces.EdgeRows = 1;
            faces.Inner.push_back({scale * topLeft.X, scale * bottomRight.X});
            faces.Edge.push_back({scale * topLeft.X + raster.CornerInset, scale * bottomRight.X});
        } else if (FaceStamps::Fit(stack, topLeft, bottomRight) && bottomRight.X - topLeft.X >= 2
                   && bottomRight.Y - topLeft.Y >= 2) {
            faces.Top = FaceEdge(ratio, topLeft.Y);
            faces.Bottom = FaceEdge(ratio, bottomRight.Y);
            faces.EdgeRows = HoleReach;
            const int32_t left = FaceEdge(ratio, topLeft.X);
            const int32_t right = FaceEdge(ratio, bottomRight.X);
            faces.Inner.push_back({left, right});
            faces.Edge.push_back({left + HoleReach, right - HoleReach});
        }
    }
}

// Row y of the walls into the stack except the spans.
void CopyRowAround(QImage& stack, const QImage& walls, int32_t y, const Spans& spans)
{
    const int32_t width = walls.width();
    const auto* from = reinterpret_cast<const QRgb*>(walls.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(stack.scanLine(y));
    int32_t x = 0;
    for (const auto& [first, last] : spans) {
        if (first > x)
            std::copy(from + x, from + first, to + x);
        x = std::max(x, last);
    }
    if (x < width)
        std::copy(from + x, from + width, to + x);
}

} // namespace

bool TopFacesCoverTheirWalls(qreal ratio)
{
    return WholePixelPeriod(ratio) != 0;
}

// Painting only writes pixels, it never reads them, and layer 0 is painted last and never
// left out. So where one of its near faces will paint, the walls beneath would be overwritten
// unseen; they are copied into the stack picture only around those faces, which in a crowded
// pit leaves out most of the square.
void CopyWallsAroundTopFaces(QImage& stack, const QImage& walls, const CornerTable& table, const CellLayer& top)
{
    const qreal ratio = walls.devicePixelRatio();
    if (stack.size() != walls.size() || stack.format() != walls.format() || stack.devicePixelRatio() != ratio
        || !stack.isDetached()) {
        stack = QImage(walls.size(), walls.format());
        stack.setDevicePixelRatio(ratio);
    }
    const Spans none;
    FaceRow faces;
    int32_t y = 0;
    for (int32_t j = 0; j < table.FieldCount(); ++j) {
        FindFaceRow(faces, stack, table, top, j);
        if (faces.Inner.empty())
            continue;
        for (; y < faces.Top; ++y)
            CopyRowAround(stack, walls, y, none);
        for (; y < faces.Bottom; ++y) {
            const bool edge = y < faces.Top + faces.EdgeRows || y >= faces.Bottom - faces.EdgeRows;
            CopyRowAround(stack, walls, y, edge ? faces.Edge : faces.Inner);
        }
    }
    for (; y < walls.height(); ++y)
        CopyRowAround(stack, walls, y, none);
}

} // namespace zanto
