#include "Zantofrm3.h"

#include "ui_Zantofrm3.h"

#include "AlignLayout.h"
#include "Guarded.h"
#include "KeyCommands.h"
#include "KeyPreview.h"
#include "PanelDrag.h"
#include "Picking.h"
#include "PitAnnouncer.h"
#include "PitView.h"
#include "QuitSignals.h"
#include "SettingsStore.h"
#include "ScoreList.h"
#include "ScreenReaders.h"
#include "SettingKeys.h"
#include "Settings.h"
#include "VirtualKeys.h"
#include "WindowHost.h"

#include <QApplication>
#include <QDialog>
#include <QHideEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace zanto {

namespace {

// The form's widgets exist before anything that is built on them.
std::unique_ptr<Ui::TForm2> SetUpForm(QMainWindow* window)
{
    // Qt makes a widget's accessible form when first asked: our forms are to be there before.
    ServeScreenReaders();
    auto form = std::make_unique<Ui::TForm2>();
    form->setupUi(window);
    return form;
}

} // namespace

template <typename Body>
void TForm2::Guard(Body&& body)
{
    if (!Guarded(std::forward<Body>(body)))
        HandlerFailed();
}

template <typename... Args>
auto TForm2::Handler(void (TForm2::*handler)(QObject*, Args...), QObject* sender)
{
    return [this, sender, handler](Args... args) { Guard([&] { (this->*handler)(sender, args...); }); };
}

// The signal's arguments go to the handler after the sender; a signal with more arguments
// than the handler takes (a click's checked flag) gives only the first ones.
template <typename Sender, typename Signal, typename... Args>
void TForm2::Bind(Sender* sender, Signal signal, void (TForm2::*handler)(QObject*, Args...))
{
    connect(sender, signal, this, Handler(handler, sender));
}

// A handler stopped half-way, and the game it left may throw again at the next step: the game
// ends where it stands, with the timer stopped and no entry in the list, and the settings
// menu is open again. The window goes on; a new game starts from a cleared pit.
void TForm2::HandlerFailed()
{
    rules_.StopGame();
}

TForm2::TForm2(QString settingsFileName, QWidget* parent)
    : QMainWindow(parent)
    , ui_(SetUpForm(this))
    , layout_(LayOutForm(*ui_))
    , store_(std::make_unique<SettingsStore>(std::move(settingsFileName)))
    , pit_(std::make_unique<PitView>(*this, *ui_->Panel2, *ui_->PaintBox1))
    , scoreList_(std::make_unique<ScoreList>(*ui_->ScorePanel, *ui_->ScoreGrid, store_))
    , announcer_(std::make_unique<PitAnnouncer>(*ui_->PaintBox1, state_))
    , host_(std::make_unique<WindowHost>(*ui_, *this, *pit_, *announcer_, *scoreList_, store_, state_))
    , rules_(state_, *host_, clock_, random_)
{
    rules_.SetEvents(announcer_.get());
    FinishForm(*ui_, *this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);
    host_->SetTimer(Timer1);

    ui_->ScoreGrid->SetCellTextSource([this](int col, int row) {
        QString text;
        Guard([&] { text = scoreList_->CellName(col, row); });
        return text;
    });

    // The design places the client area at 540 x 440 below the menu bar.
    resize(540, 440 + ui_->MainMenu1->sizeHint().height());

    BindEvents();
    FormCreate(this);
}

TForm2::~TForm2()
{
    qApp->removeEventFilter(keyPreview_);
    qApp->removeEventFilter(this);
    // Destroying the window hides it first, so the settings are written before they go.
    if (phase_ == Phase::Shown)
        Guard([this] { FormHide(this); });
    FormDestroy(this);
}

// Qt reaches every handler through Guard, key presses through the key preview first.
void TForm2::BindEvents()
{
    const KeyPreviewParts keyParts{this, ui_->MainMenu1, ui_->ScorePanel, ui_->ScoreGrid};
    keyPreview_ = new KeyPreview(keyParts, [this] { return state_.Running; }, Handler(&TForm2::FormKeyDown, this), this);
    qApp->installEventFilter(keyPreview_);
    qApp->installEventFilter(this); // the play area's resizes, before its layout sees them

    Bind(ui_->PaintBox1, &PaintBox::Paint, &TForm2::PaintBox1Paint);
    Bind(ui_->PaintBox1, &PaintBox::MouseDown, &TForm2::PaintBox1MouseDown);
    // The control panel is dragged from its own surface or a group's, and dropped on the pit.
    auto* dragSource = new PanelDragSource(this);
    dragSource->Watch(ui_->Panel1);
    for (QWidget* group : layout_.Panel.Groups)
        dragSource->Watch(group);
    new PanelDropTarget(
        ui_->PaintBox1,
        [over = Handler(&TForm2::PaintBox1DragOver, ui_->PaintBox1)](QObject* source, QPoint at) {
            bool accept = false;
            over(source, at.x(), at.y(), accept);
            return accept;
        },
        [drop = Handler(&TForm2::PaintBox1DragDrop, ui_->PaintBox1)](QObject* source, QPoint at) {
            drop(source, at.x(), at.y());
        });

    Bind(Timer1, &QTimer::timeout, &TForm2::Timer1Timer);

    for (QToolButton* button : {ui_->SpeedButton1, ui_->SpeedButton2, ui_->SpeedButton3, ui_->SpeedButton4,
                                ui_->SpeedButton5, ui_->SpeedButton7})
        Bind(button, &QToolButton::clicked, &TForm2::MoveButtonClick);
    Bind(ui_->SpeedButton6, &QToolButton::clicked, &TForm2::SpeedButton6Click);

    // Every tick in the menus is set by the program; the toolkit's own flip on a click of a
    // checkable item is undone before the handler runs.
    auto bind = [this](QAction* item, void (TForm2::*handler)(QObject*)) {
        connect(item, &QAction::triggered, this, [item] {
            if (item->isCheckable())
                item->setChecked(!item->isChecked());
        });
        Bind(item, &QAction::triggered, handler);
    };
    bind(ui_->NeuesSpiel1, &TForm2::NeuesSpiel1Click);
    bind(ui_->Pause1, &TForm2::Pause1Click);
    bind(ui_->Punkteliste1, &TForm2::Punkteliste1Click);
    bind(ui_->Info1, &TForm2::Info1Click);
    connect(ui_->Beenden1, &QAction::triggered, this, &QWidget::close);
    for (QAction* item : ui_->Felder1->actions())
        bind(item, &TForm2::FieldCountClick);
    for (QAction* item : ui_->Tiefe1->actions())
        bind(item, &TForm2::DeepClick);
    for (QAction* item : ui_->Geschwindigkeit1->actions())
        bind(item, &TForm2::SpeedClick);

    Bind(ui_->ScoreGrid, &DrawGrid::DrawCell, &TForm2::ScoreGridDrawCell);
    Bind(ui_->Button1, &QPushButton::clicked, &TForm2::Button1Click);
}

// Start-up and shutdown

void TForm2::FormCreate(QObject*)
{
    rules_.Create(*host_);
}

void TForm2::FormShow(QObject*)
{
    SetupScoreGrid();
    const SettingKeyInfo& p1Align = Setting(SettingKey::P1Align);
    int32_t side = store_->List().ReadInteger(SettingName(SettingKey::P1Align), p1Align.Default);
    // Only an edited file holds another code.
    if (side < 1 || side > 4)
        side = p1Align.Default;
    ArrangeControlPanel(layout_.Panel, side);
    UpdateMenuChecks();
    store_->Started(CurrentSettings());
}

GameSettings TForm2::CurrentSettings() const
{
    return {ControlPanelSide(layout_.Panel), state_.FieldCount, state_.Deep, state_.Speed};
}

void TForm2::FormHide(QObject*)
{
    phase_ = Phase::Hidden;
    QuitSignals::CloseStarted();
    WriteSettingsFile();
}

bool TForm2::WriteSettingsFile()
{
    if (!store_)
        return false;
    // Every result is a record already; the fold puts them into the file. Refused for a file
    // that was there but could not be read; any failure is reported on stderr.
    const bool saved = store_->Save(CurrentSettings()) == SaveResult::Folded;
    // Merged with another copy's save, the list shows what is on the disk now.
    scoreList_->Changed();
    return saved;
}

void TForm2::FormDestroy(QObject*)
{
    if (phase_ == Phase::Destroyed)
        return;
    phase_ = Phase::Destroyed;
    rules_.Abandon();
    pit_->Release();
    store_.reset();
}

void TForm2::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar shows the window again; only the first showing counts.
    if (!event->spontaneous() && phase_ == Phase::Created) {
        phase_ = Phase::Shown;
        // The keys belong to the game from the start. Without a window manager nobody else
        // gives the window the focus, and F2 did nothing until a click.
        activateWindow();
        if (QWindow* window = windowHandle())
            Bind(window, &QWindow::screenChanged, &TForm2::ScreenChanged);
        Guard([this] {
            pit_->FollowScreen();
            FormShow(this);
        });
    }
}

void TForm2::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Minimising hides the window spontaneously; closing hides it for good.
    if (!event->spontaneous() && phase_ == Phase::Shown)
        Guard([this] { FormHide(this); });
}

void TForm2::ScreenChanged(QObject*)
{
    pit_->FollowScreen();
}

// Events

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == ui_->Panel2)
        Guard([this] { Panel2Resize(ui_->Panel2); });
    // The list covers the pit: Tab and a screen reader must not reach what nobody can see.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched == ui_->ScorePanel)
        ui_->PaintBox1->setFocusPolicy(ui_->ScorePanel->isHidden() ? Qt::StrongFocus : Qt::NoFocus);
    return false;
}

// Nobody watches a minimised game: it pauses as F3 pauses it, and when the window comes back
// it stays paused until the player resumes.
void TForm2::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && state_.Running && Timer1->isActive())
        ui_->Pause1->trigger();
}

void TForm2::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers)
{
    if (key == vk::Return) {
        if (state_.Running)
            SpeedButton6Click(nullptr);
        else if (!ui_->ScorePanel->isHidden())
            host_->HideScorePanel();
        else
            Punkteliste1Click(nullptr);
        return;
    }
    for (const auto& [tableKey, command] : KeyCommands)
        if (key == tableKey)
            rules_.PieceCommand(command);
}

void TForm2::Panel2Resize(QObject*)
{
    pit_->Resize();
}

void TForm2::PaintBox1Paint(QObject*)
{
    pit_->Paint();
}

void TForm2::PaintBox1MouseDown(QObject*, Qt::MouseButton, ShiftState shift, int x, int y)
{
    if (!state_.Running)
        return;
    if (shift.Buttons.testFlag(Qt::RightButton)) {
        rules_.PieceCommand(PieceCode::TurnClockwise);
        return;
    }
    if (shift.Buttons.testFlag(Qt::MiddleButton)) {
        rules_.PieceCommand(PieceCode::TurnCounterclockwise);
        return;
    }
    if (!shift.Buttons.testFlag(Qt::LeftButton))
        return;
    int32_t cellX = 0;
    int32_t cellY = 0;
    if (!PickColumn(state_, x - state_.BoardRect.Left, y - state_.BoardRect.Top, cellX, cellY))
        return;
    if (shift.DoubleClick) {
        SpeedButton6Click(nullptr);
        return;
    }
    rules_.PlacePiece(cellX, cellY);
}

void TForm2::Timer1Timer(QObject*)
{
    rules_.Tick();
}

void TForm2::MoveButtonClick(QObject* sender)
{
    rules_.PieceCommand(TagOf(sender));
}

void TForm2::SpeedButton6Click(QObject*)
{
    rules_.HardDrop();
}

void TForm2::NeuesSpiel1Click(QObject*)
{
    rules_.NewGame();
}

void TForm2::Pause1Click(QObject*)
{
    rules_.TogglePause();
}

void TForm2::Info1Click(QObject*)
{
    // Modal, and the game goes on behind it: the timer is not touched.
    if (aboutBox_ != nullptr)
        aboutBox_->exec();
}

// Docking

void TForm2::PaintBox1DragOver(QObject*, QObject*, int, int, bool& accept)
{
    accept = true;
}

void TForm2::PaintBox1DragDrop(QObject*, QObject*, int x, int y)
{
    DockOnDrop(*ui_->PaintBox1, QPoint(x, y), [this](int32_t side) { ArrangeControlPanel(layout_.Panel, side); });
}

// Settings menus

void TForm2::FieldCountClick(QObject* sender)
{
    if (rules_.ChooseFieldCount(TagOf(sender)))
        BoardSettingChosen();
}

void TForm2::DeepClick(QObject* sender)
{
    if (rules_.ChooseDeep(TagOf(sender)))
        BoardSettingChosen();
}

// A new board size or depth: the board is laid out anew, which also marks both cached
// pictures stale, so the walls and the stack are drawn for it at once.
void TForm2::BoardSettingChosen()
{
    Panel2Resize(nullptr);
    pit_->Redraw();
    UpdateMenuChecks();
}

void TForm2::SpeedClick(QObject* sender)
{
    if (!rules_.ChooseSpeed(TagOf(sender)))
        return;
    UpdateMenuChecks();
}

void TForm2::UpdateMenuChecks()
{
    TickSettingsMenus(*ui_, state_.FieldCount, state_.Deep, state_.Speed);
}

// The high-score view

void TForm2::SetupScoreGrid()
{
    // The surface's default font, the window's small one.
    scoreList_->Setup(font());
    layout_.PlayArea->SetAlign(ui_->ScorePanel, Align::Client);
}

void TForm2::Punkteliste1Click(QObject*)
{
    if (state_.Running && Timer1->isActive())
        rules_.TogglePause();
    scoreList_->Show();
}

void TForm2::ScoreGridDrawCell(QObject*, int col, int row, QRect rect, QPainter* canvas)
{
    scoreList_->DrawCell(col, row, rect, canvas);
}

void TForm2::Button1Click(QObject*)
{
    store_->Clear();
    scoreList_->Changed();
}

} // namespace zanto
