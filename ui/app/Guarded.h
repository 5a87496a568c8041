#pragma once

#include "ZantoApplication.h"

#include <exception>
#include <utility>

namespace zanto {

// Runs a handler that Qt called. Qt does not support exceptions thrown through its event and
// signal frames, so an error the handler throws (a grid index, a counter overflow) stops here:
// it is reported on standard error as the application reports it, and the caller is told the
// handler did not finish, so that it can put its window in order.
template <typename Handler>
bool Guarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        ZantoApplication::ReportError(error);
        return false;
    }
}

} // namespace zanto
