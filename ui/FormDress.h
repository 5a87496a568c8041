#pragma once

#include <cstdint>

class QObject;

namespace Ui {
class TForm2;
}

namespace zanto {

// What the form description leaves to code: the speed buttons' pictures, and the names,
// descriptions and tooltips a screen reader and the mouse show, with the panels exposed as
// named groups and the values as their captions' texts.
void DressForm(Ui::TForm2& form);

// The integer a component carries as its tag: a speed button's command, a menu item's value.
int32_t TagOf(const QObject* sender);

} // namespace zanto
