#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace zanto {

namespace {

constexpr qreal Units = 32;
constexpr qreal FloorLow = 10;  // the floor square runs from 10 to 22 units
constexpr qreal FloorHigh = 22;
constexpr qreal FloorCell = (FloorHigh - FloorLow) / 3;

} // namespace

QImage PaintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size <= 0)
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, size > 32);
    painter.scale(size / Units, size / Units);
    // Lines stay one pixel wide at every size, as in a small hand-drawn icon.
    QPen line(Qt::black, 0);
    painter.setPen(line);

    // The walls: rings in alternating greys, each a square nearer the floor.
    const std::array<QColor, 3> rings{QColor(192, 192, 192), QColor(128, 128, 128),
                                      QColor(192, 192, 192)};
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const qreal inset = static_cast<qreal>(i) * FloorLow / static_cast<qreal>(rings.size());
        painter.setBrush(rings[i]);
        painter.drawRect(QRectF(inset, inset, Units - 1 - 2 * inset, Units - 1 - 2 * inset));
    }

    // The corners of the pit, from the rim down to the floor.
    const qreal rim = Units - 1;
    painter.drawLine(QPointF(0, 0), QPointF(FloorLow, FloorLow));
    painter.drawLine(QPointF(rim, 0), QPointF(FloorHigh - 1, FloorLow));
    painter.drawLine(QPointF(0, rim), QPointF(FloorLow, FloorHigh - 1));
    painter.drawLine(QPointF(rim, rim), QPointF(FloorHigh - 1, FloorHigh - 1));

    // The floor grid with two settled cubes.
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool cube = (y == 1 && x >= 1);
            painter.setBrush(cube ? QColor(Qt::red) : QColor(Qt::white));
            painter.drawRect(QRectF(FloorLow + x * FloorCell, FloorLow + y * FloorCell,
                                    FloorCell - (x == 2 ? 1 : 0), FloorCell - (y == 2 ? 1 : 0)));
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
