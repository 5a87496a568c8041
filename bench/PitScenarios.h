// The pit picture's scenarios, written once against the renderer's interface so that one run
// can measure this tree's renderer beside an older one built from another checkout (see
// ZANTO_BENCH_BASELINE in CMakeLists.txt). Included by exactly one file per renderer.
// ZANTO_BASELINE_WHOLE_FRAME is set for an older renderer whose screen took the whole frame,
// ZANTO_BASELINE_CHANGED_RECT for one that told the screen one rectangle that changed.

#include "GameState.h"
#include "PitRenderer.h"

#include <QImage>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>

namespace zanto::bench {

namespace {

constexpr int32_t Deep = 20;

// Stands in for the paint box and the screen behind it. It keeps the frame the way the paint
// box does and copies what the paint box would put on the screen.
class ScreenCopy : public FrameTarget {
public:
#ifdef ZANTO_BASELINE_WHOLE_FRAME
    // The older box kept a shared copy of the frame and painted it whole.
    void ShowFrame(const QImage& frame, QPoint) override
    {
        kept_ = frame;
        Show(frame, frame.rect());
    }
#elif defined(ZANTO_BASELINE_CHANGED_RECT)
    void ShowFrame(const QImage& frame, QPoint, QRect changed) override
    {
        kept_ = QImage(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
        Show(kept_, changed & frame.rect());
    }
#else
    // The box keeps a view of the renderer's pixels and paints the rectangles that changed.
    void ShowFrame(const QImage& frame, QPoint, const QRegion& changed) override
    {
        kept_ = QImage(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
        Show(kept_, changed & frame.rect());
    }
#endif

private:
    // A window's buffer on the X server comes as fresh shared memory at every new size, so
    // its pages are mapped and faulted in anew; the copy of the screen does the same.
    class Mapping {
    public:
        Mapping() = default;
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;
        ~Mapping() { Release(); }

        void Resize(std::size_t bytes)
        {
            Release();
            void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pages == MAP_FAILED) {
                std::perror("mmap");
                std::abort();
            }
            pages_ = static_cast<unsigned char*>(pages);
            bytes_ = bytes;
        }

        unsigned char* Data() { return pages_; }

    private:
        void Release()
        {
            if (pages_ != nullptr)
                munmap(pages_, bytes_);
            pages_ = nullptr;
            bytes_ = 0;
        }

        unsigned char* pages_ = nullptr;
        std::size_t bytes_ = 0;
    };

    void Show(const QImage& frame, const QRegion& changed)
    {
        if (size_ != frame.size()) {
            size_ = frame.size();
            screen_.Resize(static_cast<std::size_t>(size_.width()) * static_cast<std::size_t>(size_.height()) * 4);
        }
        const auto stride = static_cast<std::size_t>(size_.width()) * 4;
        for (const QRect& area : changed) {
            const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::memcpy(screen_.Data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(area.left()) * 4,
                            frame.constScanLine(y) + area.left() * 4, rowBytes);
        }
        benchmark::ClobberMemory();
    }

    QImage kept_;
    QSize size_;
    Mapping screen_;
};

// The largest piece: a five-cube staircase.
constexpr std::array<std::array<int32_t, 2>, 5> Staircase{{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}};

// range(1) is the pixel ratio in hundredths, so that 1.5 can be asked for.
qreal Ratio(const benchmark::State& run)
{
    return static_cast<qreal>(run.range(1)) / 100;
}

struct Pit {
    // range(0): side of the square in screen pixels; range(1): pixel ratio in hundredths;
    // range(2): board.
    explicit Pit(const benchmark::State& run)
    {
        const qreal ratio = Ratio(run);
        n = static_cast<int32_t>(run.range(2));
        state.FieldCount = n;
        state.Deep = Deep;
        state.EyeDistance = 5;
        renderer.SetDevicePixelRatio(ratio);
        // The margin of 20 pixels around the square; a board of 19 comes out a little smaller,
        // and so does a ratio that does not divide the side.
        const auto side = static_cast<int32_t>(std::lround(static_cast<qreal>(run.range(0)) / ratio)) + 20;
        renderer.Panel2Resize(side, side);
    }

    // The side of the play area that gives this layout.
    int32_t Side() const { return state.BoardRect.Right + state.BoardRect.Left; }

    // Every layer one cube short of full, so nothing would ever be removed.
    void FillDensely()
    {
        for (int32_t layer = 0; layer <= Deep; ++layer)
            for (int32_t x = 0; x < n; ++x)
                for (int32_t y = 0; y < n; ++y)
                    state.Pit[layer][x][y] = (x == Gap(layer)[0] && y == Gap(layer)[1]) ? 0 : 1;
    }

    // Where FillDensely leaves a layer's one empty cell.
    std::array<int32_t, 2> Gap(int32_t layer) const { return {layer % n, (3 * layer) % n}; }

    // A full layer goes and the layers above it move down one, as the game removes it.
    void RemoveLayer(int32_t layer)
    {
        for (int32_t above = layer - 1; above >= 0; --above)
            state.Pit[above + 1] = state.Pit[above];
        state.Pit[0] = CellLayer();
        state.StackValid = false;
    }

    void PlacePiece(int32_t x, int32_t y, int32_t layer)
    {
        state.PieceOverlay = CellLayer();
        for (const auto& offset : Staircase)
            state.PieceOverlay[x + offset[0]][y + offset[1]] = 1;
        state.PieceLayer = layer;
    }

    // The places in a layer where a staircase lands without touching another one.
    std::vector<std::array<int32_t, 2>> Spots() const
    {
        std::vector<std::array<int32_t, 2>> spots;
        for (int32_t x = 0; x + 3 <= n; x += 3)
            for (int32_t y = 0; y + 3 <= n; y += 3)
                spots.push_back({x, y});
        return spots;
    }

    void Land(int32_t x, int32_t y, int32_t layer)
    {
        for (const auto& offset : Staircase)
            state.Pit[layer][x + offset[0]][y + offset[1]] = 1;
        state.StackValid = false;
        NextPiece();
    }

    // The next piece comes in, at the top in the middle.
    void NextPiece() { PlacePiece(n / 2 - 1, n / 2 - 1, 0); }

    // Empties the spots of a layer again and brings the pictures up to date.
    void ClearSpots(int32_t layer)
    {
        for (const auto& spot : Spots())
            for (int32_t x = spot[0]; x < spot[0] + 3; ++x)
                for (int32_t y = spot[1]; y < spot[1] + 3; ++y)
                    state.Pit[layer][x][y] = 0;
        state.StackValid = false;
        renderer.RedrawPit();
    }

    int32_t n = 0;
    GameState state;
    ScreenCopy screen;
    PitRenderer renderer{state, screen};
};

void Label(benchmark::State& run, const Pit& pit)
{
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%g", static_cast<double>(Ratio(run)));
    const auto pixels = std::lround(pit.state.BoardSize * Ratio(run));
    run.SetLabel(std::to_string(pixels) + " px, ratio " + ratio + ", board " + std::to_string(pit.n));
}

void TwoFrameCopies(benchmark::State& run)
{
    Pit pit(run);
    // The size the renderer's bitmaps get.
    const auto side = static_cast<int>(std::lround(pit.state.BoardSize * Ratio(run)));
    QImage source(side, side, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage first(source.size(), source.format());
    QImage second(source.size(), source.format());
    const auto bytes = static_cast<std::size_t>(source.sizeInBytes());
    for (auto _ : run) {
        std::memcpy(first.bits(), source.constBits(), bytes);
        std::memcpy(second.bits(), first.constBits(), bytes);
        benchmark::ClobberMemory();
    }
    Label(run, pit);
}

// A move one cell left or right in a dense pit.
void Move(benchmark::State& run, int32_t layer)
{
    Pit pit(run);
    pit.FillDensely();
    const int32_t x = pit.n / 2 - 2;
    pit.PlacePiece(x, x, layer);
    pit.renderer.RedrawPit();
    int32_t step = 0;
    for (auto _ : run) {
        pit.PlacePiece(x + (++step & 1), x, layer);
        pit.renderer.RedrawPit();
    }
    Label(run, pit);
}

// The spots of one layer in turn, each fresh: when all are taken, they are emptied again
// outside the measurement.
class SpotCycle {
public:
    SpotCycle(Pit& pit, int32_t layer)
        : pit_(pit)
        , layer_(layer)
    {
        pit_.ClearSpots(layer_);
    }

    std::array<int32_t, 2> Next(benchmark::State& run)
    {
        if (next_ == spots_.size()) {
            run.PauseTiming();
            pit_.ClearSpots(layer_);
            next_ = 0;
            run.ResumeTiming();
        }
        return spots_[next_++];
    }

private:
    Pit& pit_;
    int32_t layer_;
    std::vector<std::array<int32_t, 2>> spots_ = pit_.Spots();
    std::size_t next_ = 0;
};

// A staircase lands in the layer of a dense pit, at a fresh spot each time.
void Landing(benchmark::State& run, int32_t layer)
{
    Pit pit(run);
    pit.FillDensely();
    pit.PlacePiece(0, 0, 0);
    SpotCycle spots(pit, layer);
    for (auto _ : run) {
        const auto spot = spots.Next(run);
        pit.Land(spot[0], spot[1], layer);
        pit.renderer.RedrawPit();
    }
    Label(run, pit);
}

// A piece falls from layer 0 to the floor one redraw per layer and lands there: 21 redraws.
void HardDrop(benchmark::State& run)
{
    Pit pit(run);
    pit.PlacePiece(0, 0, 0);
    SpotCycle spots(pit, Deep);
    for (auto _ : run) {
        const auto spot = spots.Next(run);
        run.PauseTiming(); // the fall starts from the piece shown at the top
        pit.PlacePiece(spot[0], spot[1], 0);
        pit.renderer.RedrawPit();
        run.ResumeTiming();
        for (int32_t layer = 1; layer <= Deep; ++layer) {
            pit.state.PieceLayer = layer;
            pit.renderer.RedrawPit();
        }
        pit.Land(spot[0], spot[1], Deep);
        pit.renderer.RedrawPit();
    }
    Label(run, pit);
}

void StackRebuild(benchmark::State& run)
{
    Pit pit(run);
    pit.FillDensely();
    pit.NextPiece();
    pit.renderer.RedrawPit();
    // Each time one cube goes and another comes, as when a layer is removed: a cube that
    // went away makes the stack picture rebuild in full.
    int32_t step = 0;
    for (auto _ : run) {
        const bool odd = (++step & 1) != 0;
        pit.state.Pit[0][1][1] = odd ? 0 : 1;
        pit.state.Pit[0][2][2] = odd ? 1 : 0;
        pit.state.StackValid = false;
        pit.renderer.RedrawPit();
    }
    Label(run, pit);
}

void WallsRebuild(benchmark::State& run)
{
    // An empty pit, so the stack that has to follow the walls costs next to nothing.
    Pit pit(run);
    pit.renderer.RedrawPit();
    for (auto _ : run) {
        pit.state.WallsValid = false;
        pit.state.StackValid = false;
        pit.renderer.RedrawPit();
    }
    Label(run, pit);
}

// A resize by one pixel, as dragging the window's edge gives, and the full rebuild after it.
void LayoutAndFullRebuild(benchmark::State& run)
{
    Pit pit(run);
    pit.FillDensely();
    pit.NextPiece();
    const int32_t side = pit.Side();
    int32_t step = 0;
    for (auto _ : run) {
        pit.renderer.Panel2Resize(side + (++step & 1), side);
        pit.renderer.RedrawPit();
    }
    Label(run, pit);
}

// Times change, each time from the dense pit that showDense puts on the screen outside the
// measurement, so every round starts from the same picture.
template <class Show, class Change>
void TimedFromDense(benchmark::State& run, const Show& showDense, const Change& change)
{
    showDense();
    for (auto _ : run) {
        change();
        run.PauseTiming();
        showDense();
        run.ResumeTiming();
    }
}

// The piece fills the one gap of a layer of a dense pit: the layer goes, the layers above
// move down and the next piece comes in at the top. The dense pit with the piece in the gap
// is shown again outside the measurement.
void Removal(benchmark::State& run, int32_t layer)
{
    Pit pit(run);
    pit.FillDensely();
    const PitGrid dense = pit.state.Pit;
    const auto gap = pit.Gap(layer);
    const auto showDense = [&] {
        pit.state.Pit = dense;
        pit.state.StackValid = false;
        pit.state.PieceOverlay = CellLayer();
        pit.state.PieceOverlay[gap[0]][gap[1]] = 1;
        pit.state.PieceLayer = layer;
        pit.renderer.RedrawPit();
    };
    TimedFromDense(run, showDense, [&] {
        pit.state.Pit[layer][gap[0]][gap[1]] = 1;
        pit.RemoveLayer(layer);
        pit.NextPiece();
        pit.renderer.RedrawPit();
    });
    Label(run, pit);
}

// A new game after a dense pit with a piece in the middle: the pit empties and the first
// piece comes in at the top. The dense pit is shown again outside the measurement.
void NewGame(benchmark::State& run)
{
    Pit pit(run);
    pit.FillDensely();
    const PitGrid dense = pit.state.Pit;
    const auto showDense = [&] {
        pit.state.Pit = dense;
        pit.state.StackValid = false;
        pit.PlacePiece(pit.n / 2 - 1, pit.n / 2 - 1, 10);
        pit.renderer.RedrawPit();
    };
    TimedFromDense(run, showDense, [&] {
        pit.state.Pit = PitGrid();
        pit.state.StackValid = false;
        pit.NextPiece();
        pit.renderer.RedrawPit();
    });
    Label(run, pit);
}

// One step of dragging the window's edge that makes every cell a pixel larger or smaller,
// on a dense pit: a new layout, every picture at its new size, and the screen's buffer
// mapped fresh at that size, as the window's is.
void ResizeStep(benchmark::State& run)
{
    Pit pit(run);
    pit.FillDensely();
    pit.NextPiece();
    const int32_t side = pit.Side();
    pit.renderer.RedrawPit();
    Label(run, pit); // the smaller of the two sizes
    int32_t step = 0;
    for (auto _ : run) {
        const int32_t grown = side + ((++step & 1) != 0 ? pit.n : 0);
        pit.renderer.Panel2Resize(grown, grown);
        pit.renderer.RedrawPit();
    }
}

void Layout(benchmark::State& run)
{
    Pit pit(run);
    const int32_t side = pit.Side();
    int32_t step = 0;
    for (auto _ : run)
        pit.renderer.Panel2Resize(side + (++step & 1), side);
    Label(run, pit);
}

} // namespace

// Registers scenario number index under the prefix, for each size, ratio and board; false
// when there is no such scenario.
inline bool RegisterPitBenchmark(const std::string& prefix, std::size_t index)
{
    using Function = void (*)(benchmark::State&);
    const struct {
        const char* Name;
        Function Run;
    } scenarios[] = {
        {"TwoFrameCopies", TwoFrameCopies},
        {"MoveLayer0", [](benchmark::State& run) { Move(run, 0); }},
        {"MoveLayer10", [](benchmark::State& run) { Move(run, 10); }},
        {"LandingLayer0", [](benchmark::State& run) { Landing(run, 0); }},
        {"LandingLayer10", [](benchmark::State& run) { Landing(run, 10); }},
        {"LandingLayer20", [](benchmark::State& run) { Landing(run, 20); }},
        {"HardDrop21Redraws", HardDrop},
        {"StackRebuildDense", StackRebuild},
        {"WallsRebuild", WallsRebuild},
        {"RemovalLayer20", [](benchmark::State& run) { Removal(run, 20); }},
        {"RemovalLayer10", [](benchmark::State& run) { Removal(run, 10); }},
        {"NewGameAfterDensePit", NewGame},
        {"ResizeStepNewCellSize", ResizeStep},
        {"Panel2ResizeAndFullRebuild", LayoutAndFullRebuild},
        {"Panel2Resize", Layout},
    };
    if (index >= std::size(scenarios))
        return false;
    const auto& scenario = scenarios[index];
    auto* bench = benchmark::RegisterBenchmark((prefix + scenario.Name).c_str(), scenario.Run);
    for (int64_t board : {11, 19})
        for (int64_t ratio : {100, 150, 200})
            for (int64_t side : {990, 1496, 2156})
                bench->Args({side, ratio, board});
    // The walls' filler may run on threads: the CPU column counts them all, the time column
    // is the wall clock's.
    bench->MeasureProcessCPUTime();
    bench->Unit(benchmark::kMicrosecond);
    return true;
}

} // namespace zanto::bench
