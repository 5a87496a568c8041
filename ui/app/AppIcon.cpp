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
        QColor Color;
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

// The one drawing, handed to whatever draws it: the painter for the bitmaps, the SVG writer
// for the scalable icon. Canvas has Rect(QRectF, QColor fill, bool outlined) and
// Line(QPointF, QPointF), all in the design's units.
template <typename Canvas>
void DrawDesign(const Design& design, Canvas& canvas)
{
    // The walls: rings in alternating greys, narrower towards the floor as they go deeper.
    for (const Design::Ring& ring : design.Rings)
        canvas.Rect(Square(design, ring.Low), ring.Color, ring.Outlined);

    // The corners of the pit, from the rim down to the floor.
    const qreal rim = design.Rings.front().Low;
    const qreal far = design.Units - rim;
    const qreal floorLow = design.FloorLow;
    const qreal floorFar = design.Units - floorLow;
    canvas.Line(QPointF(rim, rim), QPointF(floorLow, floorLow));
    canvas.Line(QPointF(far, rim), QPointF(floorFar, floorLow));
    canvas.Line(QPointF(rim, far), QPointF(floorLow, floorFar));
    canvas.Line(QPointF(far, far), QPointF(floorFar, floorFar));

    // The floor grid with two settled cubes in its middle row.
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool cube = y == 1 && x >= 1;
            canvas.Rect(QRectF(floorLow + x * design.FloorCell, floorLow + y * design.FloorCell,
                               design.FloorCell, design.FloorCell),
                        cube ? QColor(255, 0, 0) : QColor(255, 255, 255), true);
        }
    }
}

class PainterCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : painter_(painter) {}

    void Rect(const QRectF& rect, const QColor& fill, bool outlined)
    {
        painter_.setPen(outlined ? line_ : QPen(Qt::NoPen));
        painter_.setBrush(fill);
        painter_.drawRect(rect);
    }

    void Line(QPointF from, QPointF to)
    {
        painter_.setPen(line_);
        painter_.drawLine(from, to);
    }

private:
    QPainter& painter_;
    const QPen line_{Qt::black, 1};
};

class SvgCanvas {
public:
    void Rect(const QRectF& rect, const QColor& fill, bool outlined)
    {
        body_ += QStringLiteral(R"(  <rect x="%1" y="%2" width="%3" height="%4" fill="%5"%6/>)"
                                "\n")
                     .arg(rect.x())
                     .arg(rect.y())
                     .arg(rect.width())
                     .arg(rect.height())
                     .arg(fill.name(), outlined ? QStringLiteral(R"( stroke="#000000" stroke-width="1")")
                                                : QString());
    }

    void Line(QPointF from, QPointF to)
    {
        body_ += QStringLiteral(R"(  <line x1="%1" y1="%2" x2="%3" y2="%4" stroke="#000000" stroke-width="1"/>)"
                                "\n")
                     .arg(from.x())
                     .arg(from.y())
                     .arg(to.x())
                     .arg(to.y());
    }

    QByteArray Document(qreal units) const
    {
        return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                              "\n"
                              R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%1" viewBox="0 0 %1 %1">)"
                              "\n%2</svg>\n")
            .arg(units)
            .arg(body_)
            .toUtf8();
    }

private:
    QString body_;
};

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
    PainterCanvas canvas(painter);
    DrawDesign(design, canvas);
    return image;
}

QByteArray AppIconSvg()
{
    const Design& design = DesignFor(256);
    SvgCanvas canvas;
    DrawDesign(design, canvas);
    return canvas.Document(design.Units);
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    return icon;
}

} // namespace zanto
