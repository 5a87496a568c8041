#pragma once

#include "GameState.h"
#include "PitPainter.h"
#include "PitRenderer.h"
#include "RasterRules.h"
#include "WallFill.h"

#include <QImage>
#include <QSet>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <algorithm>

#include <memory>
#include <vector>

namespace zanto::test {

// Keeps what reached the screen, as the paint box would show it.
class RecordingTarget : public FrameTarget {
public:
    void ShowFrame(const QImage& frame, QPoint topLeft, const QRegion& changed) override
    {
        frames.push_back(frame);
        positions.push_back(topLeft);
        changes.push_back(changed);
    }

    std::vector<QImage> frames;
    std::vector<QPoint> positions;
    std::vector<QRegion> changes;
};

// Every colour a picture holds.
inline QSet<QRgb> Colors(const QImage& image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return colors;
}

// A pit with its renderer, laid out in a play area of the given size.
struct PitFixture {
    PitFixture(int32_t fieldCount, int32_t deep, int32_t width = 443, int32_t height = 440)
    {
        state.FieldCount = fieldCount;
        state.Deep = deep;
        state.EyeDistance = 5;
        renderer.Panel2Resize(width, height);
    }

    void Settle(int32_t x, int32_t y, int32_t layer) { state.Pit[layer][x][y] = 1; }

    GameState state;
    RecordingTarget target;
    PitRenderer renderer{state, target};
};


// The first pixel where two pictures differ that no slanted edge of the pieces explains, or
// an empty text; differing, the count of pixels that differ on slanted edges.
inline QString UnexplainedDifference(const QImage& filled, const QImage& byQt, const std::vector<WallPiece>& pieces,
                              int& differing)
{
    differing = 0;
    if (filled.size() != byQt.size())
        return QStringLiteral("other sizes");
    const qreal ratio = filled.devicePixelRatio();
    for (int y = 0; y < filled.height(); ++y)
        for (int x = 0; x < filled.width(); ++x) {
            if (filled.pixel(x, y) == byQt.pixel(x, y))
                continue;
            ++differing;
            const bool slanted = std::any_of(pieces.begin(), pieces.end(), [&](const WallPiece& piece) {
                return OnSlantedEdge(piece, ratio, x, y);
            });
            if (!slanted)
                return QStringLiteral("pixel %1, %2: %3 against Qt's %4")
                    .arg(x).arg(y).arg(filled.pixel(x, y), 0, 16).arg(byQt.pixel(x, y), 0, 16);
        }
    return {};
}

} // namespace zanto::test
