#pragma once

class QFrame;
class QLabel;
class QString;

namespace zanto {

// What a screen reader is told about panels and labels that Qt describes too thinly: a plain
// QFrame is a nameless "frame", and a label's caption is tied to nothing.

// The panel is a group of the given name while any part of it is in view.
void ExposeAsGroup(QFrame* panel, const QString& name);

// The label's text is read only while the whole label is in view: a label pushed out of its
// group, or cut off by a small window, is not read either.
void ExposeAsText(QLabel* label);

// As ExposeAsText for both, and the caption is the label of the value ("Punkte" labels "0").
void ExposeAsCaption(QLabel* caption, QLabel* value);

} // namespace zanto
