#pragma once

// What the settings fuzz targets share: a check that stops the run with the input kept when a
// property breaks. Their name prompt is the tests' ScriptedPrompt, answering from the input.
#include <cstdio>
#include <cstdlib>

namespace zanto::fuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

} // namespace zanto::fuzz
