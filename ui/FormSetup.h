#pragma once

#include "ControlPanel.h"

#include <cstdint>

class QObject;
class QWidget;

namespace Ui {
class TForm2;
}

namespace zanto {

// The panels align themselves the way the form says; Qt's box layouts have other rules.
struct FormLayout {
    ControlPanelParts Panel;           // the client area: Panel1 and its groups beside Panel2
    AlignLayout* PlayArea = nullptr;   // Panel2: the pit, and the list over it while shown
};
FormLayout LayOutForm(Ui::TForm2& form);

// What the form description leaves to code: the menus' ticks, the fonts, the captions sized
// to their texts, the speed buttons' pictures, and the names, descriptions and tooltips a
// screen reader and the mouse show, with the menu items' shortcuts in their names, the panels
// exposed as named groups, each value read together with its caption, and every part in
// screen order.
void FinishForm(Ui::TForm2& form, QWidget& window);

// The settings menus ticked at the values in use, every other item of theirs unticked.
void TickSettingsMenus(Ui::TForm2& form, int32_t fieldCount, int32_t deep, int32_t speed);

// The integer a component carries as its tag: a speed button's command, a menu item's value.
int32_t TagOf(const QObject* sender);

} // namespace zanto
