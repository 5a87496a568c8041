#pragma once

#include "PitRenderer.h"
#include "PitView.h"
#include "SettingsStore.h"
#include "ScoreList.h"
#include "Zantofrm3.h"

#include <QTimer>

// The list to change as a hand-edited file or a test's set-up would; the row painted red.
struct zanto::SettingsStore::TestAccess {
    static Settings& List(SettingsStore& store) { return store.list_; }
    static void SetNewRank(SettingsStore& store, int32_t rank) { store.newRank_ = rank; }
};

// What the window's tests look at inside it and what they put in its place; the program
// itself reaches none of it.
struct zanto::TForm2::TestAccess {
    static QTimer* Timer1(TForm2& form) { return form.Timer1; }
    static GameState& State(TForm2& form) { return form.state_; }
    static GameRules& Rules(TForm2& form) { return form.rules_; }
    static Settings& SettingsList(TForm2& form) { return SettingsStore::TestAccess::List(*form.store_); }
    static const ControlPanelParts& PanelParts(const TForm2& form) { return form.layout_.Panel; }
    static const PitRenderer* Renderer(const TForm2& form) { return form.pit_->Renderer(); }
    // The rank the list shows in red: the store's.
    static int32_t NewRank(const TForm2& form) { return form.store_->NewRank(); }
    static void SetNewRank(TForm2& form, int32_t rank) { SettingsStore::TestAccess::SetNewRank(*form.store_, rank); }
    // The name prompt after a game, in place of the window's own dialog.
    static void SetNamePrompt(TForm2& form, NamePrompt* prompt) { form.scoreList_->SetPrompt(prompt); }
};

namespace zanto::test {
using Access = TForm2::TestAccess;
} // namespace zanto::test
