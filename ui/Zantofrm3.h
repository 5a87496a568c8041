#pragma once

#include "Clock.h"
#include "FormSetup.h"
#include "GameRules.h"
#include "GameState.h"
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

class KeyPreview;
class PitAnnouncer;
class PitView;
class SettingsStore;
class ScoreList;
class WindowHost;
struct GameSettings;
struct ShiftState;

// The main window, Form2: it owns the game for the whole run and is where the rules, the pit
// view, the settings and the high scores meet. Each event of the window and its components
// goes to one handler named after it; the sender comes first, as in every handler here.
// Qt enters each handler through Guard, so that no error crosses its event loop. What the
// handlers drive are units of their own: the rules' outward calls (WindowHost), the pit on
// the screen (PitView), what a screen reader is told of it (PitAnnouncer), the high-score
// list (ScoreList), the key preview (KeyPreview).
class TForm2 final : public QMainWindow {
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

protected:
    // The play area's resizes, and the window's dialogs closing.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override; // minimising pauses the game

private:
    // The window passes through these once each, in this order.
    enum class Phase { Created, Shown, Hidden, Destroyed };

    void BindEvents();
    template <typename Body>
    void Guard(Body&& body);
    // A handler bound to its sender, entered through Guard with the rest of the arguments.
    template <typename... Args>
    auto Handler(void (TForm2::*handler)(QObject*, Args...), QObject* sender);
    template <typename Sender, typename Signal, typename... Args>
    void Bind(Sender* sender, Signal signal, void (TForm2::*handler)(QObject*, Args...));
    void HandlerFailed();
    void ScreenChanged(QObject* sender);
    void BoardSettingChosen();
    GameSettings CurrentSettings() const;

    std::unique_ptr<Ui::TForm2> ui_;
    QTimer* Timer1 = nullptr;
    FormLayout layout_;

    GameState state_;
    SystemClock clock_;
    MersenneRandom random_;
    std::unique_ptr<SettingsStore> store_; // the settings file, its list and the high-score table
    std::unique_ptr<PitView> pit_;
    std::unique_ptr<ScoreList> scoreList_;
    std::unique_ptr<PitAnnouncer> announcer_; // the game told to a screen reader
    std::unique_ptr<WindowHost> host_; // the rules' outward calls
    GameRules rules_;

    QDialog* aboutBox_ = nullptr;
    KeyPreview* keyPreview_ = nullptr;
    Phase phase_ = Phase::Created;
};

} // namespace zanto
