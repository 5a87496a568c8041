// Renders one position of the pit to a PNG of the finished frame, for looking at the picture
// without a window.
//
// render_pit --out FILE.png --area W H --board N --deep D
//            [--cube X Y LAYER]... [--piece X Y]... [--piece-layer L]

#include "GameState.h"
#include "PitRenderer.h"

#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zanto;

// Parse applies this limit to both sides before the renderer is given a size.
constexpr int32_t MaxAreaSide = 16384;

// Serves --cube and --piece alike. A piece cell leaves Layer at 0 and nobody reads it, because
// Options::PieceLayer holds the one layer for the whole piece.
struct CubeArg {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Layer = 0;
};

// The optional members tell a flag that was not given from one given as 0. When a flag with a
// single setting is repeated, the last one wins, while --cube and --piece add to their lists.
struct Options {
    std::string Out;
    std::optional<int32_t> Width;
    std::optional<int32_t> Height;
    std::optional<int32_t> Board;
    std::optional<int32_t> Deep;
    std::vector<CubeArg> Cubes;
    std::vector<CubeArg> PieceCells;
    int32_t PieceLayer = 0;
};

// Raised for a bad command line and for an area too small to draw; main reports it and returns 2.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks once through the command line, without the program name. The views point into argv, so
// they need no copies as long as main is running.
class Arguments {
public:
    Arguments(int argc, char** argv)
        : args_(argv + 1, argv + argc)
    {
    }

    bool AtEnd() const { return next_ >= args_.size(); }
    // Does not check for the end, so the caller must ask AtEnd first.
    std::string_view Flag() { return args_[next_++]; }

    // Takes the next word whatever it looks like: in "--out --area" the file name becomes
    // "--area".
    std::string_view Value(std::string_view flag)
    {
        if (AtEnd())
            throw ArgumentError(std::string(flag) + " needs more values");
        return args_[next_++];
    }

    int32_t Integer(std::string_view flag)
    {
        const std::string_view text = Value(flag);
        int32_t value = 0;
        // from_chars takes a minus sign but no plus sign or leading space, and reports a number
        // too large for 32 bits as an error. It stops at the first character that doesn't fit, so
        // the end is compared too: "12x" is refused, not read as 12.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            throw ArgumentError(std::string(flag) + ": '" + std::string(text) + "' is not an integer");
        return value;
    }

private:
    std::vector<std::string_view> args_;
    std::size_t next_ = 0;
};

// Both bounds belong to the range.
void CheckRange(const char* what, int32_t value, int32_t low, int32_t high)
{
    if (value < low || value > high)
        throw ArgumentError(std::string(what) + " " + std::to_string(value) + " outside "
                            + std::to_string(low) + ".." + std::to_string(high));
}

// Reads all flags first and checks ranges afterwards, so the flags may come in any order: a cube
// may stand before the board size that limits it.
Options Parse(int argc, char** argv)
{
    Options options;
    Arguments args(argc, argv);
    while (!args.AtEnd()) {
        const std::string_view flag = args.Flag();
        if (flag == "--out") {
            options.Out = std::string(args.Value(flag));
        } else if (flag == "--area") {
            options.Width = args.Integer(flag);
            options.Height = args.Integer(flag);
        } else if (flag == "--board") {
            options.Board = args.Integer(flag);
        } else if (flag == "--deep") {
            options.Deep = args.Integer(flag);
        } else if (flag == "--cube") {
            CubeArg cube;
            // Separate statements fix the order in which the words are read; as arguments of one
            // call they could be evaluated in any order.
            cube.X = args.Integer(flag);
            cube.Y = args.Integer(flag);
            cube.Layer = args.Integer(flag);
            options.Cubes.push_back(cube);
        } else if (flag == "--piece") {
            CubeArg cell;
            cell.X = args.Integer(flag);
            cell.Y = args.Integer(flag);
            options.PieceCells.push_back(cell);
        } else if (flag == "--piece-layer") {
            options.PieceLayer = args.Integer(flag);
        } else {
            throw ArgumentError("unknown flag " + std::string(flag));
        }
    }

    if (options.Out.empty())
        throw ArgumentError("--out FILE.png is required");
    // Height needs no test of its own: --area sets both sides or throws.
    if (!options.Width || !options.Board || !options.Deep)
        throw ArgumentError("--area W H, --board N and --deep D are required");

    CheckRange("area width", *options.Width, 1, MaxAreaSide);
    CheckRange("area height", *options.Height, 1, MaxAreaSide);
    CheckRange("board", *options.Board, MinFieldCount, MaxFieldCount);
    CheckRange("depth", *options.Deep, MinDeep, MaxDeep);
    // Cells count from 0, so a board of 5 takes 0 to 4.
    const int32_t lastCell = *options.Board - 1;
    for (const CubeArg& cube : options.Cubes) {
        CheckRange("cube x", cube.X, 0, lastCell);
        CheckRange("cube y", cube.Y, 0, lastCell);
        // The depth itself is a valid layer: with a depth of 10 the layers run from 0 to 10.
        CheckRange("cube layer", cube.Layer, 0, *options.Deep);
    }
    for (const CubeArg& cell : options.PieceCells) {
        CheckRange("piece x", cell.X, 0, lastCell);
        CheckRange("piece y", cell.Y, 0, lastCell);
    }
    CheckRange("piece layer", options.PieceLayer, 0, *options.Deep);
    return options;
}

// Keeps the frame instead of putting it on a screen.
class KeepFrame : public FrameTarget {
public:
    // Copying a QImage shares its pixels until one side writes to them, so keeping the frame is
    // cheap.
    void ShowFrame(const QImage& frame, QPoint, const QRegion&) override { Frame = frame; }
    QImage Frame;
};

// Expects options that Parse has checked, as cube and piece positions are used as array indices
// without another test.
int Render(const Options& options)
{
    GameState state;
    state.FieldCount = *options.Board;
    state.Deep = *options.Deep;
    state.EyeDistance = 5;
    // The array is indexed by layer first, unlike the X Y LAYER order of the flag. Naming a cube
    // twice sets the same cell again.
    for (const CubeArg& cube : options.Cubes)
        state.Pit[cube.Layer][cube.X][cube.Y] = 1;
    for (const CubeArg& cell : options.PieceCells)
        state.PieceOverlay[cell.X][cell.Y] = 1;
    state.PieceLayer = options.PieceLayer;

    // Declared before the renderer that refers to it, so it is destroyed after it.
    KeepFrame target;
    PitRenderer renderer(state, target);
    renderer.Panel2Resize(*options.Width, *options.Height);
    // BoardSize is read only after the resize. Stopping here leaves no file behind.
    if (state.BoardSize == 0)
        throw ArgumentError("area " + std::to_string(*options.Width) + " x "
                            + std::to_string(*options.Height) + " leaves no pixel for a cell");
    renderer.RedrawPit();

    // The format is PNG whatever the file's ending. A null image also makes save return false, so
    // a frame that never arrived ends here too.
    if (!target.Frame.save(QString::fromStdString(options.Out), "PNG")) {
        std::fprintf(stderr, "render_pit: cannot write %s\n", options.Out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Returns 0 when the picture is written, 1 when it cannot be saved, and 2 for missing arguments or
// an exception.
int main(int argc, char** argv)
{
    if (argc <= 1) {
        std::fputs("usage: render_pit --out FILE.png --area W H --board N --deep D\n"
                   "                  [--cube X Y LAYER]... [--piece X Y]... [--piece-layer L]\n",
                   stderr);
        return 2;
    }
    try {
        return Render(Parse(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render_pit: %s\n", error.what());
        return 2;
    }
}
