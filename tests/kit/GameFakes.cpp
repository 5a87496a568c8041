/*
 * Stands in for the window, the clock, the random source and the creation steps around the game
 * rules, and gives tests a short text form for pieces and layers. The fakes that log append to one
 * shared call log, so the order of calls can be checked across them. Rig ties the fakes to one
 * GameState and one GameRules; a test can call StartPlaying, then PlacePiece, and then drive the
 * rules. Cell text is read by ParseCells, on which SetPiece, FillLayerExcept and Canonical build.
 */
#include "GameFakes.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace zanto::test {

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr int FixedDay = 45000; // 2023-03-15

const char* OnOff(bool on)
{
    return on ? "on" : "off";
}

} // namespace

FakeHost::FakeHost(CallLog& log)
    : log_(log)
{
}

void FakeHost::RedrawPit()
{
    ++redraws;
    log_.push_back("RedrawPit");
    // An empty std::function throws when called, so a test that sets no callback is passed over.
    if (onRedraw)
        onRedraw();
}

void FakeHost::EnterHighScore()
{
    ++highScoreEntries;
    log_.push_back("EnterHighScore");
    if (onEnterHighScore)
        onEnterHighScore();
}

void FakeHost::SetTimerEnabled(bool on)
{
    timerOn = on;
    log_.push_back(std::string("Timer ") + OnOff(on));
}

bool FakeHost::TimerEnabled() const
{
    return timerOn;
}

int32_t FakeHost::TimerInterval() const
{
    return interval;
}

void FakeHost::SetTimerInterval(int32_t milliseconds)
{
    // A real timer refuses what this would accept; the rules must never ask for it.
    if (milliseconds < 1)
        throw std::logic_error("timer interval " + std::to_string(milliseconds) + " ms");
    interval = milliseconds;
    log_.push_back("Interval " + std::to_string(milliseconds));
}

void FakeHost::SetSettingsMenuEnabled(bool on)
{
    settingsMenuEnabled = on;
    log_.push_back(std::string("Menu ") + OnOff(on));
}

void FakeHost::SetPauseChecked(bool on)
{
    pauseChecked = on;
    log_.push_back(std::string("Pause ") + OnOff(on));
}

void FakeHost::HideScorePanel()
{
    scorePanelVisible = false;
    log_.push_back("HideScorePanel");
}

void FakeHost::SetScoreText(const std::string& text)
{
    scoreText = text;
    log_.push_back("LbScore " + text);
}

void FakeHost::SetTimeText(const std::string& text)
{
    timeText = text;
    log_.push_back("LbTime " + text);
}

void FakeHost::SetLevelText(const std::string& text)
{
    levelText = text;
    log_.push_back("LbLevel " + text);
}

void FakeHost::SetSpeedText(const std::string& text)
{
    speedText = text;
    log_.push_back("LbSpeed " + text);
}

DateTime FakeClock::At(int hours, int minutes, double seconds, int dayOffset)
{
    // The time of day becomes a fraction of a day: 10:01:00 is 36060 seconds, so At(10, 1, 0)
    // gives about 45000.41736. A dayOffset of 1 adds exactly 1.
    return FixedDay + dayOffset + ((hours * 60 + minutes) * 60 + seconds) / SecondsPerDay;
}

void FakeClock::Set(int hours, int minutes, double seconds, int dayOffset)
{
    now = At(hours, minutes, seconds, dayOffset);
}

void FakeClock::AdvanceSeconds(double seconds)
{
    now += seconds / SecondsPerDay;
}

ScriptedRandom::ScriptedRandom(CallLog& log)
    : log_(log)
{
}

void ScriptedRandom::SeedFrom(DateTime now)
{
    seeds.push_back(now);
    log_.push_back("SeedFrom");
}

int32_t ScriptedRandom::Next(int32_t range)
{
    // Recorded before the checks, so the range is there to look at even when the call throws.
    ranges.push_back(range);
    if (queued.empty())
        throw std::logic_error("scripted random source ran dry");
    const int32_t value = queued.front();
    queued.pop_front();
    // With range 3 the values 0 to 2 pass and 3 throws; a range of 0 or less lets no value
    // through.
    if (value < 0 || value >= range)
        throw std::logic_error("scripted value " + std::to_string(value) + " outside 0.."
                               + std::to_string(range - 1));
    return value;
}

void ScriptedRandom::Queue(std::initializer_list<int32_t> values)
{
    queued.insert(queued.end(), values.begin(), values.end());
}

FakeCreationHooks::FakeCreationHooks(CallLog& log, const GameState& state)
    : log_(log)
    , state_(state)
{
}

void FakeCreationHooks::LoadSettings()
{
    // state_ is a reference, so the log shows EyeDistance as it stands at this call, and with it
    // whether it was set before the settings were loaded.
    log_.push_back("LoadSettings EyeDistance " + std::to_string(state_.EyeDistance));
}

int32_t FakeCreationHooks::ReadSettingInteger(std::string_view key, int32_t defaultValue)
{
    // Logs the default the caller offered, not the value returned, which may come from settings
    // instead.
    log_.push_back("Read " + std::string(key) + " " + std::to_string(defaultValue));
    const auto found = settings.find(key);
    return found == settings.end() ? defaultValue : found->second;
}

void FakeCreationHooks::CreateBitmaps()
{
    log_.push_back("CreateBitmaps");
}

void FakeCreationHooks::LayoutBoard()
{
    log_.push_back("LayoutBoard " + std::to_string(state_.FieldCount) + "x" + std::to_string(state_.Deep));
}

// Members are built in the order the class declares them: the log before the fakes that refer to
// it, and the rules last, after everything they are given.
Rig::Rig()
    : rules(state, host, clock, scripted)
{
}

// The rules draw from seeded here, so values queued in scripted have no effect on them.
Rig::Rig(uint32_t seed)
    : seeded(seed)
    , rules(state, host, clock, seeded)
{
}

void Rig::StartPlaying(int32_t fieldCount, int32_t deep)
{
    // The state is replaced whole, but the log, the clock and the queued values stay as they are.
    // The host's fields are set directly below, not through its setters, so this set-up adds no
    // lines to the log.
    state = GameState{};
    state.FieldCount = fieldCount;
    state.Deep = deep;
    state.EyeDistance = 5;
    state.Speed = 1000;
    state.Level = 2;
    // Both times take the clock's present reading, so a test that wants another start time must
    // set the clock first.
    state.StartTime = clock.now;
    state.MarkTime = clock.now;
    state.Running = true;
    state.StackValid = true;
    host.timerOn = true;
    host.interval = 1000;
    host.settingsMenuEnabled = false;
}

void Rig::PlacePiece(const std::string& cells, int32_t x, int32_t y, int32_t layer)
{
    SetPiece(state, cells);
    state.PieceX = x;
    state.PieceY = y;
    state.PieceLayer = layer;
    // Comes last because the overlay is derived from the cells and position set above;
    // CheckInvariants reports an overlay that does not match them.
    rules.UpdateOverlay();
}

std::vector<std::pair<int, int>> ParseCells(const std::string& text)
{
    std::vector<std::pair<int, int>> cells;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        const auto comma = item.find(',');
        if (comma == std::string::npos)
            throw std::invalid_argument("cell without comma: " + item);
        // std::stoi throws on text that does not start with a number but ignores what follows one,
        // so "1,2=3" is read as (1, 2).
        cells.emplace_back(std::stoi(item.substr(0, comma)), std::stoi(item.substr(comma + 1)));
    }
    // Sorts by x, then y, the order in which CellText walks the grid, so its text can be compared
    // with that of Canonical: "1,0 0,0" becomes "0,0 1,0". Duplicates are kept.
    std::sort(cells.begin(), cells.end());
    return cells;
}

std::string Canonical(const std::string& text)
{
    std::string out;
    for (const auto& [x, y] : ParseCells(text)) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(x) + "," + std::to_string(y);
    }
    return out;
}

std::string CellText(const PieceGrid& piece)
{
    std::string out;
    for (int x = 0; x < PieceSide; ++x)
        for (int y = 0; y < PieceSide; ++y)
            if (piece[x][y] != 0) {
                if (!out.empty())
                    out += ' ';
                // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about a
                // literal placed in front of a temporary string.
                out += std::to_string(x);
                out += ',';
                out += std::to_string(y);
                // A value other than 1 stays visible: a 2 at (1, 0) is written "1,0=2", which
                // Canonical never produces.
                if (piece[x][y] != 1) {
                    out += '=';
                    out += std::to_string(piece[x][y]);
                }
            }
    return out;
}

void SetPiece(GameState& state, const std::string& cells)
{
    state.Piece = PieceGrid{};
    for (const auto& [x, y] : ParseCells(cells))
        state.Piece[x][y] = 1;
}

int CubeCount(const PieceGrid& piece)
{
    // The values are added up, not the occupied cells, so a cell holding 2 counts as two.
    int count = 0;
    for (int x = 0; x < PieceSide; ++x)
        for (int y = 0; y < PieceSide; ++y)
            count += piece[x][y];
    return count;
}

int CubesInLayer(const GameState& state, int layer)
{
    int count = 0;
    for (int x = 0; x < GridSide; ++x)
        for (int y = 0; y < GridSide; ++y)
            count += state.Pit[layer][x][y];
    return count;
}

void FillLayerExcept(GameState& state, int layer, const std::string& holes)
{
    // Fills only the board's own square, so FieldCount must be set first. With FieldCount 5 and
    // one hole, 24 cubes result.
    for (int x = 0; x < state.FieldCount; ++x)
        for (int y = 0; y < state.FieldCount; ++y)
            state.Pit[layer][x][y] = 1;
    for (const auto& [x, y] : ParseCells(holes))
        state.Pit[layer][x][y] = 0;
}

std::vector<std::string> AllStaircases()
{
    std::vector<std::string> shapes;
    // Every word over {x, y} with at most two of each letter is one path from (0, 0).
    const std::function<void(int, int, std::string)> grow = [&](int x, int y, std::string cells) {
        // Each path is kept as it grows, not just when it can grow no more. By number of steps,
        // from none to four, that gives 1 + 2 + 4 + 6 + 6 = 19 shapes.
        shapes.push_back(Canonical(cells));
        if (x < 2)
            grow(x + 1, y, cells + " " + std::to_string(x + 1) + "," + std::to_string(y));
        if (y < 2)
            grow(x, y + 1, cells + " " + std::to_string(x) + "," + std::to_string(y + 1));
    };
    grow(0, 0, "0,0");
    return shapes;
}

} // namespace zanto::test
