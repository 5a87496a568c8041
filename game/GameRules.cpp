#include "GameRules.h"

#include "Clock.h"
#include "GameEvents.h"
#include "GameHost.h"
#include "Random.h"
#include "SettingKeys.h"

#include <initializer_list>
#include <string>

namespace zanto {

namespace {

bool PieceIsEmpty(const PieceGrid& piece)
{
    for (int x = 0; x < PieceSide; ++x)
        for (int y = 0; y < PieceSide; ++y)
            if (piece[x][y] != 0)
                return false;
    return true;
}

bool RowHoldsCube(const PieceGrid& piece, int y)
{
    for (int x = 0; x < PieceSide; ++x)
        if (piece[x][y] != 0)
            return true;
    return false;
}

bool ColumnHoldsCube(const PieceGrid& piece, int x)
{
    for (int y = 0; y < PieceSide; ++y)
        if (piece[x][y] != 0)
            return true;
    return false;
}

// Shifts the span [low, high) and the piece's position with it, one cell at a time, until the
// span lies within 0 .. count: first off the low wall, then off the high one.
void PullInside(int32_t& low, int32_t& high, int32_t& position, int32_t count)
{
    for (const int32_t step : {1, -1}) {
        while (step > 0 ? low < 0 : high > count) {
            low = CheckedAdd(low, step);
            high = CheckedAdd(high, step);
            position = CheckedAdd(position, step);
        }
    }
}

} // namespace

GameRules::GameRules(GameState& state, GameHost& host, Clock& clock, RandomSource& random)
    : state_(state)
    , host_(host)
    , clock_(clock)
    , random_(random)
{
}

void GameRules::Create(CreationHooks& hooks)
{
    state_ = GameState{};

    random_.SeedFrom(clock_.Now());
    state_.EyeDistance = 5;
    hooks.LoadSettings();
    auto read = [&hooks](SettingKey key) { return hooks.ReadSettingInteger(Setting(key).Name, Setting(key).Default); };
    state_.FieldCount = read(SettingKey::FieldCount);
    state_.Deep = read(SettingKey::Deep);
    state_.Speed = read(SettingKey::Speed);
    if (state_.FieldCount < MinFieldCount)
        state_.FieldCount = MinFieldCount;
    if (state_.Deep < MinDeep)
        state_.Deep = MinDeep;
    // Only an edited file gets here. The grids are fixed at 21 cells: the piece box reaches
    // PieceX + 2 <= FieldCount + 1 and the descent test reads layer Deep, so larger values are
    // brought down to what the grids hold rather than reaching past them.
    if (state_.FieldCount > MaxFieldCount)
        state_.FieldCount = MaxFieldCount;
    if (state_.Deep > MaxDeep)
        state_.Deep = MaxDeep;
    hooks.CreateBitmaps();
    hooks.LayoutBoard();
    ClearPit();
    UpdateStatus();
}

void GameRules::ClearPit()
{
    state_.Pit = PitGrid{};
}

void GameRules::NewPieceShape()
{
    PieceGrid& piece = state_.Piece;
    piece = PieceGrid{};
    piece[0][0] = 1;
    int x = 0;
    int y = 0;
    const int32_t trials = state_.Level < 0 ? 0 : CheckedAdd(state_.Level, 1);
    for (int32_t trial = 0; trial < trials; ++trial) {
        if (random_.Next(3) != 0)
            continue;
        // The chosen direction is kept even when it is used up: the trial is then lost.
        if (random_.Next(10) < 5) {
            if (x < 2) {
                ++x;
                piece[x][y] = 1;
            }
        } else if (y < 2) {
            ++y;
            piece[x][y] = 1;
        }
    }
    state_.PieceX = state_.FieldCount / 2;
    state_.PieceY = state_.FieldCount / 2;
}

void GameRules::NextPiece()
{
    NewPieceShape();
    state_.PieceLayer = 0;
    ClampPiece();
    UpdateOverlay();
}

void GameRules::UpdateOverlay()
{
    state_.PieceOverlay = CellLayer{};
    for (int i = 0; i < PieceSide; ++i)
        for (int j = 0; j < PieceSide; ++j)
            state_.PieceOverlay[CheckedAdd(state_.PieceX, i)][CheckedAdd(state_.PieceY, j)] = state_.Piece[i][j];
}

IntRect GameRules::PieceBounds() const
{
    IntRect bounds{state_.PieceX, state_.PieceY, state_.PieceX, state_.PieceY};
    for (int i = 0; i < PieceSide; ++i)
        if (ColumnHoldsCube(state_.Piece, i))
            bounds.Right = CheckedAdd(bounds.Right, 1);
    for (int j = 0; j < PieceSide; ++j)
        if (RowHoldsCube(state_.Piece, j))
            bounds.Bottom = CheckedAdd(bounds.Bottom, 1);
    return bounds;
}

void GameRules::ClampPiece()
{
    IntRect bounds = PieceBounds();
    PullInside(bounds.Left, bounds.Right, state_.PieceX, state_.FieldCount);
    PullInside(bounds.Top, bounds.Bottom, state_.PieceY, state_.FieldCount);
}

void GameRules::MovePiece(int32_t dx, int32_t dy)
{
    state_.PieceX = CheckedAdd(state_.PieceX, dx);
    state_.PieceY = CheckedAdd(state_.PieceY, dy);
    ClampPiece();
    UpdateOverlay();
    if (events_ != nullptr)
        events_->PieceMoved();
    host_.RedrawPit();
}

void GameRules::NormalizePiece()
{
    PieceGrid& piece = state_.Piece;
    // An empty box would never come to rest; a game never holds one, but nothing here may hang.
    if (PieceIsEmpty(piece))
        return;
    while (!RowHoldsCube(piece, 0)) {
        for (int x = 0; x < PieceSide; ++x) {
            piece[x][0] = piece[x][1];
            piece[x][1] = piece[x][2];
            piece[x][2] = 0;
        }
    }
    while (!ColumnHoldsCube(piece, 0)) {
        for (int y = 0; y < PieceSide; ++y) {
            piece[0][y] = piece[1][y];
            piece[1][y] = piece[2][y];
            piece[2][y] = 0;
        }
    }
}

void GameRules::RotateClockwise()
{
    PieceGrid turned;
    for (int x = 0; x < PieceSide; ++x)
        for (int y = 0; y < PieceSide; ++y)
            turned[2 - y][x] = state_.Piece[x][y];
    state_.Piece = turned;
    NormalizePiece();
    MovePiece(0, 0);
}

void GameRules::RotateCounterclockwise()
{
    PieceGrid turned;
    for (int x = 0; x < PieceSide; ++x)
        for (int y = 0; y < PieceSide; ++y)
            turned[y][2 - x] = state_.Piece[x][y];
    state_.Piece = turned;
    NormalizePiece();
    MovePiece(0, 0);
}

void GameRules::PieceCommand(int32_t code)
{
    if (!state_.Running)
        return;
    switch (static_cast<PieceCode>(code)) {
    case PieceCode::Left:
        MovePiece(-1, 0);
        break;
    case PieceCode::Up:
        MovePiece(0, -1);
        break;
    case PieceCode::Right:
        MovePiece(1, 0);
        break;
    case PieceCode::Down:
        MovePiece(0, 1);
        break;
    case PieceCode::TurnClockwise:
        RotateClockwise();
        break;
    case PieceCode::TurnCounterclockwise:
        RotateCounterclockwise();
        break;
    default:
        MovePiece(0, 0);
        break;
    }
}

void GameRules::PlacePiece(int32_t cellX, int32_t cellY)
{
    if (!state_.Running)
        return;
    state_.PieceX = cellX;
    state_.PieceY = cellY;
    ClampPiece();
    UpdateOverlay();
    if (events_ != nullptr)
        events_->PieceMoved();
    host_.RedrawPit();
}

bool GameRules::DropStep()
{
    GameState& s = state_;
    const int32_t count = s.FieldCount;

    bool canSink = s.PieceLayer < s.Deep;
    if (canSink) {
        const CellLayer& below = s.Pit[CheckedAdd(s.PieceLayer, 1)];
        for (int x = 0; x < count; ++x)
            for (int y = 0; y < count; ++y)
                if (s.PieceOverlay[x][y] == 1 && below[x][y] == 1)
                    canSink = false;
    }

    if (canSink) {
        s.PieceLayer = CheckedAdd(s.PieceLayer, 1);
        if (events_ != nullptr)
            events_->PieceSank();
    } else {
        s.StackValid = false;
        const int32_t landedIn = s.PieceLayer;
        const int32_t scoreBefore = s.Score;
        int32_t cubes = 0;
        bool full = true;
        // The score is checked: a wrapped-around score would go into the high-score table as a
        // plainly wrong result, so an overflow stops the landing with std::overflow_error.
        CellLayer& layer = s.Pit[s.PieceLayer];
        for (int x = 0; x < count; ++x) {
            for (int y = 0; y < count; ++y) {
                if (s.PieceOverlay[x][y] == 1) {
                    s.Score = CheckedAdd(s.Score, 1);
                    ++cubes;
                }
                layer[x][y] = (layer[x][y] == 1 || s.PieceOverlay[x][y] == 1) ? uint8_t{1} : uint8_t{0};
                if (layer[x][y] == 0)
                    full = false;
            }
        }
        if (full) {
            const int32_t layerPoints = CheckedMul(count, count);
            s.Score = CheckedAdd(s.Score, layerPoints);
            if (s.PieceLayer == s.Deep)
                s.Score = CheckedAdd(s.Score, layerPoints);
            for (int32_t n = s.PieceLayer - 1; n >= 0; --n)
                s.Pit[n + 1] = s.Pit[n];
            s.Pit[0] = CellLayer{};
            // Only for the end test below: a completed top layer does not end the game.
            s.PieceLayer = CheckedAdd(s.PieceLayer, 1);
        }
        if (events_ != nullptr)
            events_->PieceLanded(landedIn, cubes, s.Score - scoreBefore - cubes);
        if (s.PieceLayer >= 1)
            NextPiece();
        else
            StopGame();
        UpdateStatus();
    }

    host_.RedrawPit();
    if (!s.Running)
        host_.EnterHighScore();
    return canSink;
}

void GameRules::HardDrop()
{
    if (!state_.Running)
        return;
    while (DropStep()) {
    }
}

void GameRules::NewGame()
{
    state_.Level = 2;
    state_.StartTime = clock_.Now();
    state_.Score = 0;
    ClearPit();
    NextPiece();
    state_.StackValid = false;
    host_.RedrawPit();
    host_.SetTimerEnabled(true);
    state_.Running = true;
    host_.SetSettingsMenuEnabled(false);
    // Only an edited file gives a Speed below 1; a 0 ms timer would fire without pause and a
    // negative interval is invalid, so such a game runs at the fastest real interval.
    host_.SetTimerInterval(state_.Speed < 1 ? 1 : state_.Speed);
    host_.SetPauseChecked(false);
    host_.HideScorePanel();
    if (events_ != nullptr)
        events_->GameStarted();
}

void GameRules::StopGame()
{
    host_.SetTimerEnabled(false);
    state_.Running = false;
    host_.SetSettingsMenuEnabled(true);
    if (events_ != nullptr)
        events_->GameEnded(state_.Score);
}

void GameRules::TogglePause()
{
    if (!state_.Running)
        return;
    if (host_.TimerEnabled()) {
        state_.MarkTime = clock_.Now();
        host_.SetTimerEnabled(false);
        host_.SetPauseChecked(true);
        if (events_ != nullptr)
            events_->PauseChanged(true);
    } else {
        host_.HideScorePanel();
        const DateTime now = clock_.Now();
        const DateTime pause = now - state_.MarkTime;
        state_.StartTime += pause;
        state_.MarkTime = now;
        host_.SetTimerEnabled(true);
        host_.SetPauseChecked(false);
        if (events_ != nullptr)
            events_->PauseChanged(false);
    }
}

void GameRules::UpdateStatus()
{
    // One reading of the clock for the whole update, so the minute that raised the
    // level is the minute stored in MarkTime.
    const DateTime now = clock_.Now();

    if (state_.Level < 4) {
        const int markMinute = DecodeTime(state_.MarkTime).Minutes;
        const int nowMinute = DecodeTime(now).Minutes;
        if (markMinute != nowMinute && nowMinute % 5 == 0) {
            state_.Level = CheckedAdd(state_.Level, 1);
            if (events_ != nullptr && state_.Running)
                events_->LevelRose(state_.Level);
        }
    }
    const int32_t interval = host_.TimerInterval();
    if (interval >= 2)
        host_.SetTimerInterval(interval - 1);
    host_.SetScoreText(std::to_string(state_.Score));
    host_.SetTimeText(state_.StartTime == 0 ? std::string() : FormatLongTime(now - state_.StartTime));
    host_.SetLevelText(std::to_string(state_.Level));
    host_.SetSpeedText(std::to_string(host_.TimerInterval()));
    state_.MarkTime = now;
}

void GameRules::Abandon()
{
    host_.SetTimerEnabled(false);
    state_.Running = false;
}

bool GameRules::ChooseFieldCount(int32_t fieldCount)
{
    if (state_.Running)
        return false;
    state_.FieldCount = fieldCount;
    return true;
}

bool GameRules::ChooseDeep(int32_t deep)
{
    if (state_.Running)
        return false;
    state_.Deep = deep;
    return true;
}

bool GameRules::ChooseSpeed(int32_t speed)
{
    if (state_.Running)
        return false;
    state_.Speed = speed;
    return true;
}

void GameRules::Tick()
{
    // A tick left over after the game ended must not land the last piece a second time
    // (and ask for a second high-score entry).
    if (!state_.Running)
        return;
    DropStep();
}

} // namespace zanto
