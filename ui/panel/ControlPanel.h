#pragma once

#include <array>
#include <cstdint>

class QWidget;

namespace zanto {

class AlignLayout;

// The control panel and what docking it touches.
struct ControlPanelParts {
    QWidget* Panel1 = nullptr;
    AlignLayout* ClientLayout = nullptr; // lays out the window's client area (Panel1, Panel2)
    AlignLayout* PanelLayout = nullptr;  // lays out Panel1's groups
    // In the treatment order: Panel7, Panel8, Panel4, Panel5, Panel3.
    std::array<QWidget*, 5> Groups{};
};

// Docks Panel1 on side (1 top, 2 bottom, 3 left, 4 right) and stacks or lines up its groups,
// always in the order move, turn and drop, points, time, level from the edge. Any other code
// can only come from an edited settings file and docks on the left. Throws
// std::invalid_argument when a part is missing.
void ArrangeControlPanel(const ControlPanelParts& parts, int32_t side);

// The side code Panel1 is docked on now.
int32_t ControlPanelSide(const ControlPanelParts& parts);

// The side a drop at (x, y) on a paint box of width x height chooses, 0 for none: the left and
// right thirds run the full height and win in the corners, the top and bottom thirds take the
// rest, and the middle ninth docks nothing.
int32_t DropSide(int32_t x, int32_t y, int32_t width, int32_t height);

} // namespace zanto
