#include "Zantofrm3.h"

#include "ui_Zantofrm3.h"

#include "AlignLayout.h"
#include "FormDress.h"
#include "FormFonts.h"
#include "Guarded.h"
#include "HighScores.h"
#include "KeyCommands.h"
#include "KeyPreview.h"
#include "NamePromptDialog.h"
#include "PaintBoxFrames.h"
#include "PanelDrag.h"
#include "Picking.h"
#include "PitRenderer.h"
#include "ScoreBook.h"
#include "ScoreList.h"
#include "SettingKeys.h"
#include "Settings.h"
#include "VirtualKeys.h"
#include "WindowHost.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHideEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <array>
#include <utility>

namespace zanto {

namespace {

// What bench/startup.sh and the Wayland test wait for: "zanto.startup: first frame" on
// standard error once the pit has been painted, with QT_LOGGING_RULES=zanto.startup.debug=true.
const QLoggingCategory& StartupLog()
{
    static const QLoggingCategory category("zanto.startup", QtInfoMsg);
    return category;
}


} // namespace

template <typename Handler>
void TForm2::Guard(Handler&& handler)
{
    if (!Guarded(std::forward<Handler>(handler)))
        HandlerFailed();
}

// The signal's arguments go to the handler after the sender, through Guard; a signal with
// more arguments than the handler takes (a click's checked flag) gives only the first ones.
template <typename Sender, typename Signal, typename... Args>
void TForm2::Bind(Sender* sender, Signal signal, void (TForm2::*handler)(QObject*, Args...))
{
    connect(sender, signal, this, [this, sender, handler](Args... args) {
        Guard([&] { (this->*handler)(sender, args...); });
    });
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
    , ui_(std::make_unique<Ui::TForm2>())
    , host_(std::make_unique<WindowHost>(*ui_, *this, [this] { RedrawPit(); }, [this] { EnterHighScore(); }))
    , rules_(state_, *host_, clock_, random_)
    , book_(std::make_unique<ScoreBook>(std::move(settingsFileName)))
{
    ui_->setupUi(this);
    for (QAction* item : findChildren<QAction*>())
        SetTick(item, item->isChecked());
    ApplyFormFonts(this);
    // Labels size themselves to their text; the value labels do so whenever they are written.
    for (QLabel* caption : {ui_->Label1, ui_->Label2, ui_->Label3})
        caption->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);
    host_->SetTimer(Timer1);

    // The panels align themselves the way the form says; Qt's box layouts have other rules.
    clientLayout_ = new AlignLayout(ui_->ClientArea);
    clientLayout_->AddWidget(ui_->Panel1, Align::Left);
    clientLayout_->AddWidget(ui_->Panel2, Align::Client);
    panelLayout_ = new AlignLayout(ui_->Panel1);
    panelParts_.Panel1 = ui_->Panel1;
    panelParts_.ClientLayout = clientLayout_;
    panelParts_.PanelLayout = panelLayout_;
    panelParts_.Groups = {ui_->Panel7, ui_->Panel8, ui_->Panel4, ui_->Panel5, ui_->Panel3};
    for (QWidget* group : panelParts_.Groups)
        panelLayout_->AddWidget(group, Align::None);
    playAreaLayout_ = new AlignLayout(ui_->Panel2);
    playAreaLayout_->AddWidget(ui_->PaintBox1, Align::Client);
    playAreaLayout_->AddWidget(ui_->ScorePanel, Align::None);

    DressForm(*ui_);
    scoreList_ = std::make_unique<ScoreList>(*ui_->ScoreGrid, book_, state_);
    ui_->ScoreGrid->SetCellTextSource([this](int col, int row) {
        QString text;
        Guard([&] { text = scoreList_->CellName(col, row); });
        return text;
    });

    // The design places the client area at 540 x 440 below the menu bar.
    resize(540, 440 + ui_->MainMenu1->sizeHint().height());

    traceFirstFrame_ = StartupLog().isDebugEnabled();

    BindEvents();
    FormCreate(this);
}

TForm2::~TForm2()
{
    qApp->removeEventFilter(keyPreview_);
    qApp->removeEventFilter(this);
    // Destroying the window hides it first, so the settings are written before they go.
    if (shown_ && !hidden_)
        Guard([this] { FormHide(this); });
    FormDestroy(this);
}

// Qt reaches every handler through Guard, key presses through the key preview first.
void TForm2::BindEvents()
{
    const KeyPreviewParts keyParts{this, ui_->MainMenu1, ui_->ScorePanel, ui_->ScoreGrid};
    keyPreview_ = new KeyPreview(
        keyParts, [this] { return state_.Running; },
        [this](uint16_t& key, Qt::KeyboardModifiers shift) { Guard([&] { FormKeyDown(this, key, shift); }); }, this);
    qApp->installEventFilter(keyPreview_);
    qApp->installEventFilter(this); // the play area's resizes, before its layout sees them
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { quitting_ = true; });

    Bind(ui_->PaintBox1, &PaintBox::Paint, &TForm2::PaintBox1Paint);
    Bind(ui_->PaintBox1, &PaintBox::MouseDown, &TForm2::PaintBox1MouseDown);
    connect(ui_->PaintBox1, &PaintBox::FramePainted, this, [this] {
        if (!traceFirstFrame_)
            return;
        traceFirstFrame_ = false;
        qCDebug(StartupLog, "first frame");
    });
    // The control panel is dragged from its own surface or a group's, and dropped on the pit.
    auto* dragSource = new PanelDragSource(this);
    dragSource->Watch(ui_->Panel1);
    for (QWidget* group : panelParts_.Groups)
        dragSource->Watch(group);
    new PanelDropTarget(
        ui_->PaintBox1,
        [this](QObject* source, QPoint at) {
            bool accept = false;
            Guard([&] { PaintBox1DragOver(ui_->PaintBox1, source, at.x(), at.y(), accept); });
            return accept;
        },
        [this](QObject* source, QPoint at) {
            Guard([&] { PaintBox1DragDrop(ui_->PaintBox1, source, at.x(), at.y()); });
        });

    Bind(Timer1, &QTimer::timeout, &TForm2::Timer1Timer);

    for (QToolButton* button : {ui_->SpeedButton1, ui_->SpeedButton2, ui_->SpeedButton3, ui_->SpeedButton4,
                                ui_->SpeedButton5, ui_->SpeedButton7})
        Bind(button, &QToolButton::clicked, &TForm2::MoveButtonClick);
    Bind(ui_->SpeedButton6, &QToolButton::clicked, &TForm2::SpeedButton6Click);

    // Every tick in the menus is set by the program; the toolkit's own flip on a click of a
    // checkable item is undone before the handler runs.
    auto bind = [this](QAction* item, void (TForm2::*handler)(QObject*)) {
        connect(item, &QAction::triggered, this, [this, item, handler] {
            if (item->isCheckable())
                item->setChecked(!item->isChecked());
            Guard([&] { (this->*handler)(item); });
        });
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
    rules_.Create(*this);
}

void TForm2::FormShow(QObject*)
{
    SetupScoreGrid();
    const SettingKeyInfo& p1Align = Setting(SettingKey::P1Align);
    int32_t side = book_->List().ReadInteger(SettingName(SettingKey::P1Align), p1Align.Default);
    // Only an edited file holds another code.
    if (side < 1 || side > 4)
        side = p1Align.Default;
    ArrangeControlPanel(panelParts_, side);
    UpdateMenuChecks();
    book_->Started(CurrentSettings());
}

GameSettings TForm2::CurrentSettings() const
{
    return {ControlPanelSide(panelParts_), state_.FieldCount, state_.Deep, state_.Speed};
}

void TForm2::FormHide(QObject*)
{
    hidden_ = true;
    WriteSettingsFile();
}

bool TForm2::WriteSettingsFile()
{
    if (!book_)
        return false;
    // Refused for a file that was there but could not be read: it holds what this run never
    // saw. Any other failure is reported on stderr; the player is not asked.
    const bool saved = book_->Save(CurrentSettings());
    // Merged with another copy's save, the list shows what is on the disk now.
    scoreList_->Changed();
    return saved;
}

void TForm2::FormDestroy(QObject*)
{
    if (destroyed_)
        return;
    destroyed_ = true;
    rules_.Abandon();
    renderer_.reset();
    book_.reset();
}

void TForm2::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar shows the window again; only the first showing counts.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        if (QWindow* window = windowHandle())
            connect(window, &QWindow::screenChanged, this, [this] { Guard([this] { FollowScreen(); }); });
        Guard([this] {
            FollowScreen();
            FormShow(this);
        });
    }
}

void TForm2::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Minimising hides the window spontaneously; closing hides it for good.
    if (!event->spontaneous() && shown_ && !hidden_)
        Guard([this] { FormHide(this); });
}

// CreationHooks

void TForm2::LoadSettings()
{
    book_->Load();
}

int32_t TForm2::ReadSettingInteger(std::string_view key, int32_t defaultValue)
{
    return book_->List().ReadInteger(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), defaultValue);
}

void TForm2::CreateBitmaps()
{
    frames_ = std::make_unique<PaintBoxFrames>(*ui_->PaintBox1);
    renderer_ = std::make_unique<PitRenderer>(state_, *frames_);
    renderer_->SetDevicePixelRatio(devicePixelRatioF());
}

// The pit picture is made at the screen's own pixel density.
void TForm2::FollowScreen()
{
    if (!renderer_)
        return;
    renderer_->SetDevicePixelRatio(devicePixelRatioF());
    RedrawPit();
}

void TForm2::LayoutBoard()
{
    Panel2Resize(nullptr);
}

// Events

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == ui_->Panel2)
        Guard([this] { Panel2Resize(ui_->Panel2); });
    // Once the dialog's own loop has ended and whoever opened it has done its part (the name
    // prompt's list is shown by then).
    if (event->type() == QEvent::Hide && !event->spontaneous() && IsOwnDialog(watched))
        QTimer::singleShot(0, this, [this] { TakeBackFocus(); });
    return false;
}

// The name prompt, the about box and any message box: dialogs of their own over this window.
bool TForm2::IsOwnDialog(const QObject* object) const
{
    const auto* dialog = qobject_cast<const QDialog*>(object);
    return dialog != nullptr && dialog->isWindow() && dialog->parentWidget() != nullptr &&
           dialog->parentWidget()->window() == this;
}

// A closed dialog hands the keys back to the window. Without a window manager nobody else
// would: the X server gives the focus to the root window, and F2 and the arrows went nowhere
// until a click.
void TForm2::TakeBackFocus()
{
    if (hidden_ || !isVisible() || isMinimized() || QApplication::activeModalWidget() != nullptr)
        return;
    // The window keeps its own focus widget (the list's grid while the list is shown).
    activateWindow();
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
    if (!renderer_)
        return;
    const bool quitting = quitting_ || QCoreApplication::closingDown();
    renderer_->Panel2Resize(ui_->Panel2->width(), ui_->Panel2->height(), quitting);
}

void TForm2::PaintBox1Paint(QObject*)
{
    // The platform asks for the picture, so it is seen, whatever the window's state says.
    if (renderer_)
        renderer_->RedrawPit();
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
    DockOnDrop(*ui_->PaintBox1, QPoint(x, y), [this](int32_t side) { ArrangeControlPanel(panelParts_, side); });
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
    RedrawPit();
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
    const std::array<std::pair<QMenu*, int32_t>, 3> menus{{{ui_->Felder1, state_.FieldCount},
                                                           {ui_->Tiefe1, state_.Deep},
                                                           {ui_->Geschwindigkeit1, state_.Speed}}};
    for (const auto& [menu, value] : menus)
        for (QAction* item : menu->actions())
            SetTick(item, TagOf(item) == value);
}

// The high-score view

void TForm2::SetupScoreGrid()
{
    // The surface's default font, the window's small one.
    scoreList_->Setup(font());
    playAreaLayout_->SetAlign(ui_->ScorePanel, Align::Client);
}

void TForm2::Punkteliste1Click(QObject*)
{
    if (state_.Running && Timer1->isActive())
        rules_.TogglePause();
    ui_->ScorePanel->show();
    ui_->ScoreGrid->setFocus();
    scoreList_->ShowNewRankRow();
}

void TForm2::ScoreGridDrawCell(QObject*, int col, int row, QRect rect, QPainter* canvas)
{
    scoreList_->DrawCell(col, row, rect, canvas);
}

void TForm2::Button1Click(QObject*)
{
    book_->Clear();
    scoreList_->Changed();
}

// GameHost

void TForm2::RedrawPit()
{
    if (!renderer_)
        return;
    // Nobody would see the frame: it is built when the window is shown again.
    if (!PitSeen()) {
        renderer_->MarkFrameStale();
        ui_->PaintBox1->update();
        return;
    }
    renderer_->RedrawPit();
}

bool TForm2::PitSeen() const
{
    const QWindow* window = windowHandle();
    return isVisible() && !isMinimized() && window != nullptr && window->isExposed();
}

void TForm2::EnterHighScore()
{
    if (namePrompt_ == nullptr) {
        if (ownPrompt_ == nullptr)
            ownPrompt_ = new NamePromptDialog(this);
        namePrompt_ = ownPrompt_;
    }
    const GameResult result{state_.Score, state_.Level, ui_->LbTime->text()};
    const bool entered = book_->Enter(result, *namePrompt_);
    // The list may be on screen already (a drop that ended a paused game).
    scoreList_->Changed();
    if (entered)
        Punkteliste1Click(nullptr);
}

} // namespace zanto
