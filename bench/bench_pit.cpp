// What the pit picture costs: the cached redraw after a move, the rebuilds of the two caches,
// a whole hard drop and the layout, beside the reference of two plain frame-sized copies.
// Run by hand: build/bench/bench_pit

#include "GameState.h"
#include "PitRenderer.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace zanto;

constexpr int32_t FieldCount = 11;
constexpr int32_t Deep = 20;

// Stands in for the paint box: one more copy of the frame, as the screen takes it.
class ScreenCopy : public FrameTarget {
public:
    void ShowFrame(const QImage& frame, QPoint, QRect) override
    {
        if (screen_.size() != frame.size())
            screen_ = QImage(frame.size(), frame.format());
        std::memcpy(screen_.bits(), frame.constBits(), static_cast<std::size_t>(frame.sizeInBytes()));
        benchmark::ClobberMemory();
    }

private:
    QImage screen_;
};

struct Bench {
    explicit Bench(int32_t side)
    {
        state.FieldCount = FieldCount;
        state.Deep = Deep;
        state.EyeDistance = 5;
        renderer.Panel2Resize(side, side);
    }

    // Every layer one cube short of full, so nothing would ever be removed.
    void FillDensely()
    {
        for (int32_t layer = 0; layer <= Deep; ++layer)
            for (int32_t x = 0; x < FieldCount; ++x)
                for (int32_t y = 0; y < FieldCount; ++y)
                    state.Pit[layer][x][y] = (x == layer % FieldCount && y == (3 * layer) % FieldCount) ? 0 : 1;
    }

    // The largest piece: a five-cube staircase near the middle.
    void PlacePiece(int32_t pieceX, int32_t pieceY)
    {
        state.PieceOverlay = CellLayer();
        constexpr std::array<std::array<int32_t, 2>, 5> offsets{{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}};
        for (const auto& offset : offsets)
            state.PieceOverlay[pieceX + offset[0]][pieceY + offset[1]] = 1;
    }

    GameState state;
    ScreenCopy screen;
    PitRenderer renderer{state, screen};
};

void SetSizeLabel(benchmark::State& run, const Bench& bench)
{
    run.SetLabel(std::to_string(bench.state.BoardSize) + " px square");
}

void TwoFrameCopies(benchmark::State& run)
{
    Bench bench(static_cast<int32_t>(run.range(0)));
    bench.renderer.RedrawPit();
    const QImage& source = bench.renderer.StackBitmap();
    QImage first(source.size(), source.format());
    QImage second(source.size(), source.format());
    const auto bytes = static_cast<std::size_t>(source.sizeInBytes());
    for (auto _ : run) {
        std::memcpy(first.bits(), source.constBits(), bytes);
        std::memcpy(second.bits(), first.constBits(), bytes);
        benchmark::ClobberMemory();
    }
    SetSizeLabel(run, bench);
}

void CachedRedraw(benchmark::State& run)
{
    Bench bench(static_cast<int32_t>(run.range(0)));
    bench.FillDensely();
    bench.renderer.RedrawPit();
    int32_t step = 0;
    for (auto _ : run) {
        // A move one cell left or right.
        bench.PlacePiece(4 + (step++ & 1), 4);
        bench.renderer.RedrawPit();
    }
    SetSizeLabel(run, bench);
}

void StackRebuild(benchmark::State& run)
{
    Bench bench(static_cast<int32_t>(run.range(0)));
    bench.FillDensely();
    bench.PlacePiece(4, 4);
    bench.renderer.RedrawPit();
    for (auto _ : run) {
        bench.state.StackValid = false;
        bench.renderer.RedrawPit();
    }
    SetSizeLabel(run, bench);
}

void WallsRebuild(benchmark::State& run)
{
    // An empty pit, so the stack that has to follow the walls costs next to nothing.
    Bench bench(static_cast<int32_t>(run.range(0)));
    bench.renderer.RedrawPit();
    for (auto _ : run) {
        bench.state.WallsValid = false;
        bench.state.StackValid = false;
        bench.renderer.RedrawPit();
    }
    SetSizeLabel(run, bench);
}

void HardDrop(benchmark::State& run)
{
    Bench bench(static_cast<int32_t>(run.range(0)));
    bench.PlacePiece(4, 4);
    bench.renderer.RedrawPit();
    for (auto _ : run) {
        for (int32_t layer = 0; layer <= Deep; ++layer) {
            bench.state.PieceLayer = layer;
            bench.renderer.RedrawPit();
        }
    }
    SetSizeLabel(run, bench);
}

void LayoutAndFullRebuild(benchmark::State& run)
{
    const auto side = static_cast<int32_t>(run.range(0));
    Bench bench(side);
    bench.FillDensely();
    bench.PlacePiece(4, 4);
    int32_t step = 0;
    for (auto _ : run) {
        // A resize by one pixel, as dragging the window's edge gives.
        bench.renderer.Panel2Resize(side + (step++ & 1), side);
        bench.renderer.RedrawPit();
    }
    SetSizeLabel(run, bench);
}

void Layout(benchmark::State& run)
{
    const auto side = static_cast<int32_t>(run.range(0));
    Bench bench(side);
    int32_t step = 0;
    for (auto _ : run)
        bench.renderer.Panel2Resize(side + (step++ & 1), side);
    SetSizeLabel(run, bench);
}

} // namespace

int main(int argc, char** argv)
{
    using Function = void (*)(benchmark::State&);
    const struct {
        const char* Name;
        Function Run;
    } benches[] = {
        {"TwoFrameCopies", TwoFrameCopies},
        {"CachedRedraw", CachedRedraw},
        {"HardDrop21Redraws", HardDrop},
        {"StackRebuildDense", StackRebuild},
        {"WallsRebuild", WallsRebuild},
        {"Panel2ResizeAndFullRebuild", LayoutAndFullRebuild},
        {"Panel2Resize", Layout},
    };
    // Play areas whose squares are 495, 990 and 1496 pixels on a side.
    for (const auto& bench : benches)
        benchmark::RegisterBenchmark(bench.Name, bench.Run)
            ->Arg(520)
            ->Arg(1020)
            ->Arg(1520)
            ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
