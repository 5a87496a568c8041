#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace zanto {

// The face the form names where it exists, else the nearest serif or sans-serif face.
QString FormFontFamily(const QString& named);

// Gives every widget of the tree that carries the property "fontPixelSize" its font at that
// character height in pixels, with the form's face or its nearest stand-in. Point sizes, all
// a form description can hold, would change with the screen's resolution.
void ApplyFormFonts(QWidget* root);

} // namespace zanto
