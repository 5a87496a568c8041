#pragma once

// What tests reach inside a score book; the program never includes this.

#include "ScoreBook.h"

namespace zanto {

struct ScoreBookTestAccess {
    // The list to change as a hand-edited file or a test's set-up would.
    static Settings& List(ScoreBook& book) { return book.list_; }
    // What the book would replay onto another copy's file at its next save.
    static const RunChanges& Changes(const ScoreBook& book) { return book.changes_; }
    // The row the list paints red, as if an entry had been made there.
    static void SetNewRank(ScoreBook& book, int32_t rank) { book.newRank_ = rank; }
};

} // namespace zanto
