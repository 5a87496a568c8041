/*
 * Paints the speed buttons' pictures in code and supplies their German words, both chosen by the
 * button's tag. SpeedButtonIcon calls SpeedButtonPicture once per screen ratio, which clears an
 * image and hands a painter to the arrow, ring or check mark routine. The pictures go by PieceCode
 * and DropButtonTag while the words go by plain numbers, so a changed code must be changed in
 * both. QPixmap needs the application object to exist first.
 */
#include "SpeedButtonPictures.h"

#include "PieceCode.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace zanto {

namespace {

// Logical pixels. The shapes' coordinates are written out for 16, so another value here would not
// scale them.
constexpr int Side = 16;

// Drawn pointing up; the other directions are quarter turns about the centre.
void PaintArrow(QPainter& painter, qreal degrees)
{
    const QPolygonF arrow{{8, 1}, {14.5, 7.5}, {10.5, 7.5}, {10.5, 14.5},
                          {5.5, 14.5}, {5.5, 7.5}, {1.5, 7.5}};
    QTransform turn;
    // The last call acts first: the centre moves to the origin, the turn happens there, and the
    // centre moves back. At 90 degrees the arrow's tip (8, 1) becomes (0, -7), then (7, 0), then
    // (15, 8), pointing right.
    turn.translate(8, 8).rotate(degrees).translate(-8, -8);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawPolygon(turn.map(arrow));
}

// A ring open at the bottom whose head sits at its lower-left end; mirrored for the other one.
void PaintRing(QPainter& painter, const QColor& color, const QColor& shadow)
{
    const QPointF centre(7.5, 7.5);
    const qreal radius = 5;
    const qreal startDegrees = -65; // the lower-right end
    const qreal spanDegrees = 265;  // over the top to the lower left, leaving room for the head
    const qreal endDegrees = startDegrees + spanDegrees;

    auto ringAt = [&](QPointF offset, const QColor& c) {
        // The flat cap ends the stroke exactly at the end angle, where the wedge's base sits.
        painter.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        const QRectF box(centre.x() - radius + offset.x(), centre.y() - radius + offset.y(),
                         2 * radius, 2 * radius);
        // drawArc counts in sixteenths of a degree, from three o'clock and counterclockwise: -65
        // and 265 become -1040 and 4240.
        painter.drawArc(box, static_cast<int>(startDegrees * 16), static_cast<int>(spanDegrees * 16));

        // A wedge at the end of the ring, pointing on along it.
        const qreal a = endDegrees * std::numbers::pi / 180;
        // Screen y grows downwards, hence the minus before the sine. The end angle is 200 degrees,
        // which puts this point near (2.8, 9.2); along is then about (0.34, 0.94), mostly
        // downwards.
        const QPointF tip = centre + offset + QPointF(radius * std::cos(a), -radius * std::sin(a));
        const QPointF along(-std::sin(a), -std::cos(a)); // direction of travel on screen
        const QPointF across(std::cos(a), -std::sin(a)); // outwards from the centre
        QPainterPath wedge;
        wedge.moveTo(tip + along * 4.5);
        wedge.lineTo(tip + across * 3.5);
        wedge.lineTo(tip - across * 3.5);
        wedge.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawPath(wedge);
    };
    // The shadow goes first, one pixel right and down, so that the coloured ring covers all but
    // its edge.
    ringAt(QPointF(1, 1), shadow);
    ringAt(QPointF(0, 0), color);
}

void PaintCheckMark(QPainter& painter)
{
    const QPolygonF tick{{2.5, 8}, {6, 12}, {13.5, 3}};
    auto stroke = [&](QPointF offset, const QColor& c) {
        painter.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(tick.translated(offset));
    };
    stroke(QPointF(1, 1), Qt::black);
    stroke(QPointF(0, 0), QColor(255, 0, 0));
}

} // namespace

QPixmap SpeedButtonPicture(int32_t tag, qreal ratio)
{
    // Rounded to whole pixels: ratio 1.5 gives 24, ratio 1.1 gives 18.
    const int pixels = qRound(Side * ratio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio); // the painter then works in the 16 logical pixels
    // A new QImage holds uninitialised memory; without this, stray pixels would show around the
    // shape.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixmap is made from it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (tag == DropButtonTag)
            PaintCheckMark(painter);
        // The arrows' turns from the upward one.
        constexpr std::array<std::pair<PieceCode, qreal>, 4> arrows{
            {{PieceCode::Left, 270}, {PieceCode::Up, 0}, {PieceCode::Right, 90}, {PieceCode::Down, 180}}};
        for (const auto& [code, degrees] : arrows)
            if (tag == static_cast<int32_t>(code))
                PaintArrow(painter, degrees);
        switch (static_cast<PieceCode>(tag)) {
        case PieceCode::TurnClockwise:
            PaintRing(painter, QColor(255, 0, 0), QColor(128, 0, 0));
            break;
        case PieceCode::TurnCounterclockwise:
            // Together with the scale this maps x to 16 - x, a mirror image within the same
            // square; the translation has to come first. The shadow is mirrored too and falls to
            // the lower left.
            painter.translate(Side, 0);
            painter.scale(-1, 1);
            PaintRing(painter, QColor(0, 0, 255), QColor(0, 0, 128));
            break;
        default:
            break;
        }
    }
    return QPixmap::fromImage(image);
}

QIcon SpeedButtonIcon(int32_t tag)
{
    QIcon icon;
    // These give 16, 24, 32 and 48 real pixels; each pixmap carries its ratio, so all count as 16
    // x 16 logical ones.
    for (qreal ratio : {1.0, 1.5, 2.0, 3.0})
        icon.addPixmap(SpeedButtonPicture(tag, ratio));
    return icon;
}

SpeedButtonWords SpeedButtonText(int32_t tag)
{
    // The keys named in the tooltips are only text; nothing here binds them, so they must be kept
    // in step with the real key handling by hand.
    switch (tag) {
    case 1:
        return {QStringLiteral("Nach links"), QStringLiteral("Nach links (Pfeil links oder 4)")};
    case 2:
        return {QStringLiteral("Nach oben"), QStringLiteral("Nach oben (Pfeil hoch oder 8)")};
    case 3:
        return {QStringLiteral("Nach rechts"), QStringLiteral("Nach rechts (Pfeil rechts oder 6)")};
    case 4:
        return {QStringLiteral("Nach unten"), QStringLiteral("Nach unten (Pfeil runter oder 2)")};
    case 5:
        return {QStringLiteral("Im Uhrzeigersinn drehen"),
                QStringLiteral("Im Uhrzeigersinn drehen (Bild ab oder rechte Maustaste)")};
    case 6:
        return {QStringLiteral("Gegen den Uhrzeigersinn drehen"),
                QStringLiteral("Gegen den Uhrzeigersinn drehen (Bild auf oder mittlere Maustaste)")};
    case 0:
        return {QStringLiteral("Fallen lassen"), QStringLiteral("Fallen lassen (Eingabetaste oder Doppelklick)")};
    default:
        return {};
    }
}

} // namespace zanto
