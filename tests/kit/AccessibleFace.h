#pragma once

#include <QAccessible>
#include <QtGlobal>

namespace zanto::test {

// The object's accessible interface; an object without one is a broken build, not a failed check.
inline QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (face == nullptr)
        qFatal("no accessible interface");
    return face;
}

} // namespace zanto::test
