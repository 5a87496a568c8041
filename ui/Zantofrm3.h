#pragma once

#include "Clock.h"
#include "ControlPanel.h"
#include "GameRules.h"
#include "GameState.h"
#include "PaintBox.h"
#include "Random.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>

class QDialog;
class QPainter;
class QTimer;

namespace Ui {
class TForm2;
}

namespace zanto {

class AlignLayout;
class KeyPreview;
class PitRenderer;
class ScoreBook;
struct GameSettings;
class NamePrompt;
class NamePromptDialog;
class PaintBoxFrames;
class ScoreList;
class WindowHost;
class Settings;

// The main window, Form2: it owns the game for the whole run and is where the rules, the pit
// view, the settings and the high scores meet. Each event of the window and its components
// goes to one handler named after it; the sender comes first, as in every handler here.
// Qt enters each handler through Guard, so that no error crosses its event loop. The key
// preview (KeyPreview) and the painting of the list's cells (ScoreView) are classes of
// their own that the window holds.
class TForm2 final : public QMainWindow, public CreationHooks {
    Q_OBJECT

public:
    // The settings file is read here, in FormCreate; the window is not shown yet.
    explicit TForm2(QString settingsFileName, QWidget* parent = nullptr);
    ~TForm2() override;

    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // What the tests look at and replace inside the window; defined in their own header.
    struct TestAccess;

    // The about box "&Info" shows; made by the entry routine right after this window.
    void SetAboutBox(QDialog* aboutBox) { aboutBox_ = aboutBox; }

    // What FormHide writes, without ending anything: a session checkpoint saves this way.
    bool WriteSettingsFile();

    // Handlers
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void FormHide(QObject* sender);
    void FormDestroy(QObject* sender);
    void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
    void Panel2Resize(QObject* sender);
    void PaintBox1Paint(QObject* sender);
    void PaintBox1MouseDown(QObject* sender, Qt::MouseButton button, ShiftState shift, int x, int y);
    void PaintBox1DragOver(QObject* sender, QObject* source, int x, int y, bool& accept);
    void PaintBox1DragDrop(QObject* sender, QObject* source, int x, int y);
    void Timer1Timer(QObject* sender);
    void MoveButtonClick(QObject* sender);
    void SpeedButton6Click(QObject* sender);
    void NeuesSpiel1Click(QObject* sender);
    void Pause1Click(QObject* sender);
    void Punkteliste1Click(QObject* sender);
    void Info1Click(QObject* sender);
    void FieldCountClick(QObject* sender);
    void DeepClick(QObject* sender);
    void SpeedClick(QObject* sender);
    void ScoreGridDrawCell(QObject* sender, int col, int row, QRect rect, QPainter* canvas);
    void Button1Click(QObject* sender);

    void SetupScoreGrid();
    void UpdateMenuChecks();

    // What the rules' redraw and high-score entry do here (WindowHost passes them on).
    void RedrawPit();
    void EnterHighScore();

    // CreationHooks
    void LoadSettings() override;
    int32_t ReadSettingInteger(std::string_view key, int32_t defaultValue) override;
    void CreateBitmaps() override;
    void LayoutBoard() override;


protected:
    // The play area's resizes, and the window's dialogs closing.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override; // minimising pauses the game

private:
    void BindEvents();
    template <typename Handler>
    void Guard(Handler&& handler);
    template <typename Sender, typename Signal, typename... Args>
    void Bind(Sender* sender, Signal signal, void (TForm2::*handler)(QObject*, Args...));
    void HandlerFailed();
    void FollowScreen();
    void BoardSettingChosen();
    GameSettings CurrentSettings() const;
    bool PitSeen() const; // not minimised, not unmapped
    bool IsOwnDialog(const QObject* object) const;
    void TakeBackFocus();

    std::unique_ptr<Ui::TForm2> ui_;
    QTimer* Timer1 = nullptr;

    GameState state_;
    SystemClock clock_;
    MersenneRandom random_;
    std::unique_ptr<WindowHost> host_; // the rules' outward calls
    GameRules rules_;
    std::unique_ptr<PaintBoxFrames> frames_; // where the renderer's frames go
    std::unique_ptr<PitRenderer> renderer_; // FrameBitmap, WallsBitmap and StackBitmap
    std::unique_ptr<ScoreBook> book_; // the settings file, its list and the high-score table

    AlignLayout* clientLayout_ = nullptr;
    AlignLayout* panelLayout_ = nullptr;
    AlignLayout* playAreaLayout_ = nullptr;
    ControlPanelParts panelParts_;

    NamePrompt* namePrompt_ = nullptr;
    QDialog* aboutBox_ = nullptr;
    NamePromptDialog* ownPrompt_ = nullptr;
    KeyPreview* keyPreview_ = nullptr;
    std::unique_ptr<ScoreList> scoreList_; // the high-score grid, on the book

    bool shown_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool quitting_ = false;
    bool traceFirstFrame_ = false;
};

} // namespace zanto
