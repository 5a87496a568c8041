/*
 * Joins three accessible factories into one for Qt, asked in a fixed order until one returns an
 * interface.
 */
#include "ScreenReaders.h"

#include "DrawGridAccessible.h"
#include "PitInterface.h"
#include "ReaderParts.h"

#include <QAccessible>

namespace zanto {

namespace {

QAccessibleInterface* OurAccessibleForms(const QString& className, QObject* object)
{
    for (auto* factory : {&PitAccessibleFactory, &DrawGridAccessibleFactory, &ReaderPartsFactory})
        if (QAccessibleInterface* made = factory(className, object))
            return made;
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

void ServeScreenReaders()
{
    QAccessible::removeFactory(&OurAccessibleForms);
    QAccessible::installFactory(&OurAccessibleForms);
}

} // namespace zanto
