#include "ControlPanel.h"

#include "AlignLayout.h"

#include <QWidget>

#include <stdexcept>

namespace zanto {

namespace {

// Every group gets this size before it is aligned; the alignment then stretches it across the
// panel and keeps these pixels along it.
constexpr int kGroupPlace = 1;
constexpr int kGroupSize = 99;

constexpr int32_t Code(Align side) { return static_cast<int32_t>(side); }

void CheckParts(const ControlPanelParts& parts)
{
    if (parts.Panel1 == nullptr || parts.ClientLayout == nullptr || parts.PanelLayout == nullptr)
        throw std::invalid_argument("ArrangeControlPanel: the panel or a layout is missing");
    for (const QWidget* group : parts.Groups) {
        if (group == nullptr)
            throw std::invalid_argument("ArrangeControlPanel: a group is missing");
    }
}

} // namespace

void ArrangeControlPanel(const ControlPanelParts& parts, int32_t side)
{
    CheckParts(parts);
    if (side < Code(Align::Top) || side > Code(Align::Right))
        side = Code(Align::Left);
    const auto dock = static_cast<Align>(side);

    for (QWidget* group : parts.Groups)
        parts.PanelLayout->SetAlign(group, Align::None);
    parts.ClientLayout->SetAlign(parts.Panel1, dock);
    for (QWidget* group : parts.Groups)
        group->setGeometry(kGroupPlace, kGroupPlace, kGroupSize, kGroupSize);
    // All groups now share one place, so each one aligned goes to the edge and pushes the
    // earlier ones on: the treatment order comes out reversed.
    const Align along = (dock == Align::Left || dock == Align::Right) ? Align::Top : Align::Left;
    for (QWidget* group : parts.Groups)
        parts.PanelLayout->SetAlign(group, along);
}

int32_t ControlPanelSide(const ControlPanelParts& parts)
{
    if (parts.Panel1 == nullptr || parts.ClientLayout == nullptr)
        throw std::invalid_argument("ControlPanelSide: the panel or its layout is missing");
    return Code(parts.ClientLayout->AlignOf(parts.Panel1));
}

int32_t DropSide(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const auto holds = [x, y](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return left <= x && x < right && top <= y && y < bottom;
    };
    const int32_t third = width / 3;
    const int32_t row = height / 3;
    if (holds(0, 0, third, height))
        return Code(Align::Left);
    if (holds(2 * third, 0, width, height))
        return Code(Align::Right);
    if (holds(0, 0, width, row))
        return Code(Align::Top);
    if (holds(0, 2 * row, width, height))
        return Code(Align::Bottom);
    return 0;
}

} // namespace zanto
