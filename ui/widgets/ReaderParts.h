#pragma once

class QAccessibleInterface;
class QFrame;
class QObject;
class QLabel;
class QString;
class QWidget;

namespace zanto {

// What a screen reader is told about panels and labels that Qt describes too thinly: a plain
// QFrame is a nameless "frame", a label's caption is an item of its own, parts are read in
// the order they were made, and a window counts as focused while its focus proxy is.
// Every widget given to these calls reads its parts in screen order: the top edge first,
// then the left edge, so the order follows the panels wherever they are docked.

// The accessible form of a widget given to the calls below, for the program's one factory.
QAccessibleInterface* ReaderPartsFactory(const QString& className, QObject* object);

// The holder keeps what Qt says of it (a window, a plain area) and reads its parts in screen
// order; it counts as focused only while it holds the keyboard itself, not through its proxy.
void ReadInScreenOrder(QWidget* holder);

// The panel is a group of the given name while any part of it is in view.
void ExposeAsGroup(QFrame* panel, const QString& name);

// The label's text is read only while the whole label is in view: a label pushed out of its
// group, or cut off by a small window, is not read either.
void ExposeAsText(QLabel* label);

// The caption and its value are one item, read "Punkte 0", where the value is: neither the
// caption nor the frame around both is an item of its own, and the frame's other parts (given
// to ExposeAsText) are read as parts of the frame's holder. Each of the two is read only while it is wholly in
// view; the item lies over both.
void ExposeAsCaption(QFrame* frame, QLabel* caption, QLabel* value);

} // namespace zanto
