#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace zanto {

namespace {

// The icon's grid: 32 units, lines one unit wide on the half units, so the 32-pixel icon
// comes out crisp and the other sizes keep its proportions.
constexpr qreal Units = 32;
constexpr qreal Rim = 0.5;
constexpr qreal FloorLow = 8.5;
constexpr qreal FloorCell = 5;
constexpr qreal FloorHigh = FloorLow + 3 * FloorCell;

QRectF Square(qreal low)
{
    return QRectF(QPointF(low, low), QPointF(Units - low, Units - low));
}

} // namespace

QImage PaintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size <= 0)
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, size != static_cast<int>(Units));
    painter.scale(size / Units, size / Units);
    painter.setPen(QPen(Qt::black, 1));

    // The walls: rings in alternating greys, narrower towards the floor as they go deeper.
    const std::array<std::pair<qreal, QColor>, 3> rings{{{Rim, QColor(192, 192, 192)},
                                                         {3.5, QColor(128, 128, 128)},
                                                         {6.5, QColor(192, 192, 192)}}};
    for (const auto& [low, colour] : rings) {
        painter.setBrush(colour);
        painter.drawRect(Square(low));
    }

    // The corners of the pit, from the rim down to the floor.
    const qreal far = Units - Rim;
    const qreal floorFar = Units - FloorLow;
    painter.drawLine(QPointF(Rim, Rim), QPointF(FloorLow, FloorLow));
    painter.drawLine(QPointF(far, Rim), QPointF(floorFar, FloorLow));
    painter.drawLine(QPointF(Rim, far), QPointF(FloorLow, floorFar));
    painter.drawLine(QPointF(far, far), QPointF(floorFar, floorFar));

    // The floor grid with two settled cubes.
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool cube = y == 1 && x >= 1;
            painter.setBrush(cube ? QColor(255, 0, 0) : QColor(255, 255, 255));
            painter.drawRect(QRectF(FloorLow + x * FloorCell, FloorLow + y * FloorCell, FloorCell, FloorCell));
        }
    }
    static_assert(FloorHigh == Units - FloorLow, "the floor sits in the middle");
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    return icon;
}

} // namespace zanto
