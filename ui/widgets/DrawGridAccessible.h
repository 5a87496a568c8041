#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace zanto {

// What a screen reader sees of a DrawGrid: a table whose first row holds the column headers,
// with one cell per painted cell, read from the grid's text source when asked. The grid paints
// its cells itself and has no model Qt could describe.
QAccessibleInterface* DrawGridAccessibleFactory(const QString& className, QObject* object);

} // namespace zanto
