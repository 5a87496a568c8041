#pragma once

#include "GameFakes.h"

#include <QString>
#include <QStringList>

namespace zanto::test {

// The call log as a list QCOMPARE prints in full when it differs.
inline QStringList LogOf(const CallLog& log)
{
    QStringList out;
    for (const std::string& call : log)
        out << QString::fromStdString(call);
    return out;
}

} // namespace zanto::test
