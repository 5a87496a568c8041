#pragma once

#include <QString>
#include <QWidget>

namespace zanto {

// The pit as a screen reader sees it: the widget's own name and description, and two items
// inside it that carry what is told. Qt 6.4 sends a changed name or description to the bus
// as the object instead of the text, which Orca 43 cannot speak; a focus change it speaks
// at once. So each piece of news goes into the item that does not hold the focus, and the
// focus moves onto it: every news is spoken once, and only what is told moves the focus.

// Gives the pit this accessible form; the first call installs it for Qt. While a shown widget
// stacked above it covers the whole pit, as the open list does, neither the pit nor its items
// are showing.
void ServePitAccessible(QWidget& pit);

// Puts the text into the pit's other item and, while the pit has the keyboard focus, moves
// the accessibility focus onto it; Qt passes the event on only while a screen reader listens.
void TellOnPit(QWidget& pit, const QString& text);

// Puts the text into the item that holds the focus, and tells nothing: what "where am I"
// reads stays true while the piece sinks, which is told to nobody.
void RefreshOnPit(QWidget& pit, const QString& text);

} // namespace zanto
