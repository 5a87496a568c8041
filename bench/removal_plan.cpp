// Plans the keys that bench/redraw_x11.sh sends to the real program: rounds of a new game,
// moves and turns that end where they began, drops that fill the bottom layer until it is
// removed, and drops that fill it again nearly full, so that the next new game empties a
// dense pit. The game is played here by the same rules, with the generator as the program
// has it before it is seeded from the clock (the script keeps that seeding from happening),
// so every key does here what it does there.
// Run by hand: removal_plan ROUNDS CELL[@RATIO][,CELL[@RATIO]...]. Prints one step per line;
// after each removal, for each cell size (in logical pixels, at that pixel ratio, 1 if not
// given), the checksum of the picture the program must then show and where its first wall
// pixels are, so that the script can find the picture in the window and check it. With
// REMOVAL_PLAN_PICTURES=FOLDER, those pictures go there too, as CHECKSUM.png.

#include "GameFakes.h"
#include "GameRules.h"
#include "PitRenderer.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zanto;
using namespace zanto::test;

namespace {

constexpr int32_t DenseCubes = 100; // the second filling stops at this many cubes
constexpr int MeasuredDrops = 8;    // of the second filling's drops, per round
constexpr int MovePairs = 6;

constexpr DateTime StillNow = 45000.5;

// The rules' surroundings from the game's test kit. The clock stands still: a round takes far
// less than the five minutes after which the level, and with it the pieces' growth, would
// change. The generator is the program's as it is constructed, its seeding from the clock
// left out. The game must not end.
struct Surroundings {
    Surroundings()
    {
        clock.now = StillNow;
        host.onEnterHighScore = [] { throw std::logic_error("the planned game ended"); };
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

    CallLog log; // nothing reads it; cleared key by key so it does not grow
    FakeHost host{log};
    FakeClock clock;
    UnseededRandom random;
};

class Capture final : public FrameTarget {
public:
    void ShowFrame(const QImage& frame, QPoint, const QRegion&) override { frame_ = frame.copy(); }
    QImage frame_;
};

// A square's cells: their side in logical pixels and the screen pixels per logical pixel.
struct Scale {
    int32_t Cell;
    qreal Ratio;
};

struct Cell {
    int32_t X;
    int32_t Y;
};

struct Placement {
    int Turns = 0;
    int32_t X = 0; // the box corner after the turns
    int32_t Y = 0;
    std::vector<Cell> Cells;
    int32_t Layer = 0; // where it comes to rest
    int Score = 0;     // lower is better
};

class Planner {
public:
    explicit Planner(std::vector<Scale> scales)
        : scales_(std::move(scales))
    {
        hooks_.settings = {{"FieldCount", n_}, {"Deep", deep_}, {"Speed", 100000}};
        rules_.Create(hooks_);
    }

    // Every round is planned with its measurements; the script decides which rounds count.
    void Round(int round)
    {
        Flush();
        std::printf("round %d\n", round);
        Key("F2", "newgame");
        Key("F3", "");
        for (int i = 0; i < MovePairs; ++i) {
            Key("Left", "move");
            Key("Right", "move");
        }
        const GameState before = state_;
        for (int i = 0; i < 4; ++i)
            Key("Next", "turn");
        if (state_.Piece != before.Piece || state_.PieceX != before.PieceX || state_.PieceY != before.PieceY)
            throw std::logic_error("the moves and turns did not end where they began");

        // Fill the bottom layer until it goes.
        while (Drop("removal", "", true) != Landing::Removal) {
        }
        Flush();
        for (const Scale& scale : scales_)
            Expect(scale);
        // And again, short of full: the next new game empties a dense pit.
        int drops = 0;
        while (BottomCount() < DenseCubes) {
            if (Drop("", drops < MeasuredDrops ? "drop" : "", false) == Landing::Nowhere)
                break;
            ++drops;
        }
        Flush();
        std::printf("resize grow resize\n");
        std::printf("resize back resize\n");
    }

private:
    // One key, as the program handles it, with what its measurement is called (none if empty).
    void Key(const std::string& key, const std::string& measure)
    {
        if (key == "F2")
            rules_.NewGame();
        else if (key == "F3")
            rules_.TogglePause();
        else if (key == "Left")
            rules_.PieceCommand(PieceCode::Left);
        else if (key == "Right")
            rules_.PieceCommand(PieceCode::Right);
        else if (key == "Up")
            rules_.PieceCommand(PieceCode::Up);
        else if (key == "Down")
            rules_.PieceCommand(PieceCode::Down);
        else if (key == "Next")
            rules_.PieceCommand(PieceCode::TurnClockwise);
        else if (key == "Return")
            rules_.HardDrop();
        else
            throw std::logic_error("no such key " + key);
        world_.log.clear();
        if (measure.empty()) {
            pending_.push_back(key);
            return;
        }
        Flush();
        std::printf("key %s %s\n", key.c_str(), measure.c_str());
    }

    // The keys so far that nobody measures go in one batch.
    void Flush()
    {
        if (pending_.empty())
            return;
        std::printf("keys");
        for (const auto& key : pending_)
            std::printf(" %s", key.c_str());
        std::printf("\n");
        pending_.clear();
    }

    int32_t BottomCount() const
    {
        int32_t count = 0;
        for (int32_t x = 0; x < n_; ++x)
            for (int32_t y = 0; y < n_; ++y)
                count += state_.Pit[deep_][x][y];
        return count;
    }

    // The piece's shape after a number of clockwise turns, as the rules make it, with the box
    // corner where it then is.
    Placement Turned(int turns) const
    {
        GameState scratch = state_;
        Surroundings world;
        GameRules rules(scratch, world.host, world.clock, world.random);
        for (int i = 0; i < turns; ++i)
            rules.RotateClockwise();
        Placement shape;
        shape.Turns = turns;
        shape.X = scratch.PieceX;
        shape.Y = scratch.PieceY;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                if (scratch.Piece[i][j] != 0)
                    shape.Cells.push_back({i, j});
        return shape;
    }

    // The layer a piece with these board cells comes to rest in, dropped from the top.
    int32_t RestingLayer(const std::vector<Cell>& cells) const
    {
        int32_t layer = 0;
        const auto free = [&](int32_t below) {
            return std::all_of(cells.begin(), cells.end(), [&](Cell c) { return state_.Pit[below][c.X][c.Y] == 0; });
        };
        while (layer < deep_ && free(layer + 1))
            ++layer;
        return layer;
    }

    // Empty bottom cells shut in on all four sides: only a single cube fills them.
    int ShutIn(const std::vector<Cell>& added) const
    {
        CellLayer bottom = state_.Pit[deep_];
        for (Cell c : added)
            bottom[c.X][c.Y] = 1;
        const auto full = [&](int32_t x, int32_t y) {
            return x < 0 || y < 0 || x >= n_ || y >= n_ || bottom[x][y] != 0;
        };
        int count = 0;
        for (int32_t x = 0; x < n_; ++x)
            for (int32_t y = 0; y < n_; ++y)
                if (bottom[x][y] == 0 && full(x - 1, y) && full(x + 1, y) && full(x, y - 1) && full(x, y + 1))
                    ++count;
        return count;
    }

    // Where this piece goes: onto the bottom layer, covering its first empty cell, or, where
    // it fits nowhere there, onto cubes that stand on full bottom cells, out of the way.
    // With mayComplete false, a placement that would fill the bottom layer is not taken.
    std::optional<Placement> Choose(bool mayComplete) const
    {
        std::optional<Cell> first;
        for (int32_t y = 0; y < n_ && !first; ++y)
            for (int32_t x = 0; x < n_ && !first; ++x)
                if (state_.Pit[deep_][x][y] == 0)
                    first = Cell{x, y};
        const int32_t empty = n_ * n_ - BottomCount();
        std::optional<Placement> fill;
        std::optional<Placement> aside;
        for (int turns = 0; turns < 4; ++turns) {
            const Placement shape = Turned(turns);
            int32_t width = 0;
            int32_t height = 0;
            for (Cell c : shape.Cells) {
                width = std::max(width, c.X + 1);
                height = std::max(height, c.Y + 1);
            }
            for (int32_t x = 0; x + width <= n_; ++x) {
                for (int32_t y = 0; y + height <= n_; ++y) {
                    Placement place = shape;
                    place.X = x;
                    place.Y = y;
                    for (Cell& c : place.Cells)
                        c = {c.X + x, c.Y + y};
                    place.Layer = RestingLayer(place.Cells);
                    const int moves = std::abs(x - shape.X) + std::abs(y - shape.Y) + turns;
                    if (place.Layer == deep_) {
                        const bool covers = std::any_of(place.Cells.begin(), place.Cells.end(),
                                                        [&](Cell c) { return c.X == first->X && c.Y == first->Y; });
                        const bool completes = static_cast<int32_t>(place.Cells.size()) == empty;
                        if (!covers || (completes && !mayComplete))
                            continue;
                        place.Score = ShutIn(place.Cells) * 1000 + moves;
                        if (!fill || place.Score < fill->Score)
                            fill = place;
                    } else if (place.Layer >= deep_ - 4) {
                        const bool overFull = std::all_of(place.Cells.begin(), place.Cells.end(),
                                                          [&](Cell c) { return state_.Pit[deep_][c.X][c.Y] != 0; });
                        if (!overFull)
                            continue;
                        // Low and few keys; cubes piled higher than needed only cost time.
                        place.Score = (deep_ - place.Layer) * 100 + moves;
                        if (!aside || place.Score < aside->Score)
                            aside = place;
                    }
                }
            }
        }
        return fill ? fill : aside;
    }

    enum class Landing { Plain, Removal, Nowhere };

    // Drops the piece where Choose says. measure names the drop's measurement when it removes
    // the layer, plain when it does not.
    Landing Drop(const std::string& measure, const std::string& plain, bool mayComplete)
    {
        const auto place = Choose(mayComplete);
        if (!place) {
            if (!mayComplete)
                return Landing::Nowhere;
            throw std::logic_error("no place for the piece");
        }
        const int32_t before = BottomCount();
        const bool removes = place->Layer == deep_ && before + static_cast<int32_t>(place->Cells.size()) == n_ * n_;
        for (int i = 0; i < place->Turns; ++i)
            Key("Next", "");
        for (int32_t x = state_.PieceX; x > place->X; --x)
            Key("Left", "");
        for (int32_t x = state_.PieceX; x < place->X; ++x)
            Key("Right", "");
        for (int32_t y = state_.PieceY; y > place->Y; --y)
            Key("Up", "");
        for (int32_t y = state_.PieceY; y < place->Y; ++y)
            Key("Down", "");
        if (state_.PieceX != place->X || state_.PieceY != place->Y)
            throw std::logic_error("the piece did not go where it was sent");
        const PitGrid pit = state_.Pit;
        Key("Return", removes ? measure : plain);
        // What the rules did must be what was planned.
        PitGrid expected = pit;
        for (Cell c : place->Cells)
            expected[place->Layer][c.X][c.Y] = 1;
        if (removes) {
            for (int32_t layer = deep_ - 1; layer >= 0; --layer)
                expected[layer + 1] = expected[layer];
            expected[0] = CellLayer();
        }
        if (state_.Pit != expected)
            throw std::logic_error("the piece did not land as planned");
        return removes ? Landing::Removal : Landing::Plain;
    }

    // The picture the program shows now, at a square of cells of that size: its checksum and
    // the first column and row that hold a wall's colour.
    void Expect(Scale scale) const
    {
        GameState copy = state_;
        Capture capture;
        PitRenderer renderer(copy, capture);
        renderer.SetDevicePixelRatio(scale.Ratio);
        renderer.Panel2Resize(scale.Cell * n_ + 20, scale.Cell * n_ + 20);
        renderer.RedrawPit();
        const QImage frame = capture.frame_.convertToFormat(QImage::Format_RGB32);
        uint32_t crc = 0xffffffffu;
        int firstX = frame.width();
        int firstY = frame.height();
        const QRgb wall = qRgb(0, 255, 255);
        for (int y = 0; y < frame.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                if ((row[x] & 0xffffffu) == (wall & 0xffffffu)) {
                    firstX = std::min(firstX, x);
                    firstY = std::min(firstY, y);
                }
            }
            crc = Crc32(crc, frame.constScanLine(y), static_cast<std::size_t>(frame.width()) * 4);
        }
        std::printf("expect %d %08x %d %d\n", frame.width(), crc ^ 0xffffffffu, firstX, firstY);
        // To look at a picture the program did not show: the planned ones, by checksum.
        if (qEnvironmentVariableIsSet("REMOVAL_PLAN_PICTURES")) {
            char name[32];
            std::snprintf(name, sizeof name, "/%08x.png", crc ^ 0xffffffffu);
            frame.save(qEnvironmentVariable("REMOVAL_PLAN_PICTURES") + QLatin1String(name));
        }
    }

    // The checksum of zlib's crc32, which the script computes over the window's pixels.
    static uint32_t Crc32(uint32_t crc, const uchar* data, std::size_t size)
    {
        static const std::array<uint32_t, 256> table = [] {
            std::array<uint32_t, 256> entries{};
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t value = i;
                for (int bit = 0; bit < 8; ++bit)
                    value = (value & 1) != 0 ? 0xedb88320u ^ (value >> 1) : value >> 1;
                entries[i] = value;
            }
            return entries;
        }();
        for (std::size_t i = 0; i < size; ++i)
            crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
        return crc;
    }

public:
    void Finish() { Flush(); }

private:
    int32_t n_ = 11;
    int32_t deep_ = 20;
    GameState state_;
    Surroundings world_;
    FakeCreationHooks hooks_{world_.log, state_};
    GameRules rules_{state_, world_.host, world_.clock, world_.random};
    std::vector<std::string> pending_;
    std::vector<Scale> scales_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: removal_plan ROUNDS CELL[@RATIO][,CELL[@RATIO]...]\n");
        return 2;
    }
    try {
        std::vector<Scale> scales;
        for (const char* text = argv[2]; *text != '\0';) {
            char* end = nullptr;
            const long cell = std::strtol(text, &end, 10);
            if (end == text || cell < 1 || cell > 1000)
                throw std::invalid_argument(std::string("no cell size in ") + argv[2]);
            double ratio = 1;
            if (*end == '@') {
                text = end + 1;
                ratio = std::strtod(text, &end);
                if (end == text || !(ratio >= 0.5 && ratio <= 4))
                    throw std::invalid_argument(std::string("no pixel ratio in ") + argv[2]);
            }
            scales.push_back({static_cast<int32_t>(cell), ratio});
            if (*end != ',' && *end != '\0')
                throw std::invalid_argument(std::string("no list of cell sizes: ") + argv[2]);
            text = *end == ',' ? end + 1 : end;
        }
        Planner planner(scales);
        const int rounds = std::atoi(argv[1]);
        for (int round = 0; round < rounds; ++round)
            planner.Round(round);
        planner.Finish();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "removal_plan: %s\n", error.what());
        return 1;
    }
    return 0;
}
