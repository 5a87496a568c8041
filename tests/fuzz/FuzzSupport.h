#pragma once

// What both settings fuzz targets need: a name prompt that answers from the input, and a
// check that stops the run with the input kept when a property breaks.
#include "HighScores.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zanto::fuzz {

class FixedPrompt final : public NamePrompt {
public:
    explicit FixedPrompt(QString name) : name_(std::move(name)) {}
    QString AskName(const QString&) override { return name_; }

private:
    QString name_;
};

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

} // namespace zanto::fuzz
