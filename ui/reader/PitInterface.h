#pragma once

#include <QString>
#include <QWidget>

class QAccessibleInterface;
class QObject;

namespace zanto {

// The pit as a screen reader sees it: the widget's own name and description, and three items
// inside it that carry what is told. Qt 6.4 sends a changed name or description to the bus
// as the object instead of the text, which Orca 43 cannot speak; a focus change it speaks
// at once. So each piece of news goes into the next item round, and the focus moves onto
// it: every news is spoken, and only what is told moves the focus.

// The pit's accessible form, for a widget that a PitAnnouncer follows: its name and
// description are the announcer's. While a shown widget stacked above it covers the whole
// pit, as the open list does, neither the pit nor its items are showing.
QAccessibleInterface* PitAccessibleFactory(const QString& className, QObject* object);

// Tells the reader when something comes to cover the pit, or leaves it.
void WatchCover(QWidget& pit);

// Puts the news into the pit's next item and, while the pit has the keyboard focus, moves the
// accessibility focus onto it; Qt passes the event on only while a screen reader listens.
// News told a moment before go with it, unless both tell only where the piece is. Once
// read, the item reads `where` instead, for "where am I".
void TellOnPit(QWidget& pit, const QString& news, bool positionOnly, const QString& where);

// Tells nothing, and the focused item reads `where`: what "where am I" reads stays true while
// the piece sinks, which is told to nobody.
void RefreshOnPit(QWidget& pit, const QString& where);

} // namespace zanto
