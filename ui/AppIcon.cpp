#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

#include <vector>

namespace zanto {

namespace {

// One drawing of the icon on a grid of Units, lines one unit wide on the half units. Small
// icons have their own, simpler drawing: the rings of the large one would run together.
struct Design {
    qreal Units;
    struct Ring {
        qreal Low; // the ring's outer square runs from Low to Units - Low
        QColor Colour;
        bool Outlined;
    };
    std::vector<Ring> Rings;
    qreal FloorLow;
    qreal FloorCell;
};

const Design& DesignFor(int size)
{
    static const Design large{32,
                              {{0.5, QColor(192, 192, 192), true},
                               {3.5, QColor(128, 128, 128), true},
                               {6.5, QColor(192, 192, 192), true}},
                              8.5,
                              5};
    static const Design small{16, {{0.5, QColor(192, 192, 192), true}, {2, QColor(128, 128, 128), false}}, 3.5, 3};
    return size >= 32 ? large : small;
}

QRectF Square(const Design& design, qreal low)
{
    return QRectF(QPointF(low, low), QPointF(design.Units - low, design.Units - low));
}

} // namespace

QImage PaintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size <= 0)
        return image;

    const Design& design = DesignFor(size);
    QPainter painter(&image);
    // On the half units a line covers whole pixels; only the diagonals are smoothed.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / design.Units, size / design.Units);
    const QPen line(Qt::black, 1);

    // The walls: rings in alternating greys, narrower towards the floor as they go deeper.
    for (const Design::Ring& ring : design.Rings) {
        painter.setPen(ring.Outlined ? line : QPen(Qt::NoPen));
        painter.setBrush(ring.Colour);
        painter.drawRect(Square(design, ring.Low));
    }

    // The corners of the pit, from the rim down to the floor.
    painter.setPen(line);
    const qreal rim = design.Rings.front().Low;
    const qreal far = design.Units - rim;
    const qreal floorLow = design.FloorLow;
    const qreal floorFar = design.Units - floorLow;
    painter.drawLine(QPointF(rim, rim), QPointF(floorLow, floorLow));
    painter.drawLine(QPointF(far, rim), QPointF(floorFar, floorLow));
    painter.drawLine(QPointF(rim, far), QPointF(floorLow, floorFar));
    painter.drawLine(QPointF(far, far), QPointF(floorFar, floorFar));

    // The floor grid with two settled cubes in its middle row.
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool cube = y == 1 && x >= 1;
            painter.setBrush(cube ? QColor(255, 0, 0) : QColor(255, 255, 255));
            painter.drawRect(QRectF(floorLow + x * design.FloorCell, floorLow + y * design.FloorCell,
                                    design.FloorCell, design.FloorCell));
        }
    }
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
