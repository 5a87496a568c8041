// The walls of a resize painted by the game's span filler beside the same walls painted by
// Qt's polygons, floor included, at several sizes, pixel ratios and boards, the filler also
// on four threads; each run with the same arguments. Run by hand: build-release/bench/bench_wall_fill

#include "PitPainter.h"
#include "Projection.h"
#include "WallFill.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace zanto;

// args: the square's side in screen pixels, the ratio in hundredths, the board.
// threads: 0 for Qt's polygons, the plain painter's walls.
void Walls(benchmark::State& run, int threads)
{
    const qreal ratio = static_cast<qreal>(run.range(1)) / 100;
    GameState state;
    state.FieldCount = static_cast<int32_t>(run.range(2));
    state.Deep = 20;
    state.EyeDistance = 5;
    const auto side = static_cast<int32_t>(static_cast<qreal>(run.range(0)) / ratio);
    const BoardLayout layout = ComputeBoardLayout(side, side, state.FieldCount);
    state.CellSize = layout.CellSize;
    state.BoardSize = layout.BoardSize;
    state.BoardRect = layout.BoardRect;
    const PitShape shape = PitShape::Of(state);
    for (auto _ : run) {
        QImage walls = threads == 0 ? PlainWalls(shape, ratio) : FilledWalls(shape, ratio, threads);
        benchmark::DoNotOptimize(walls.constBits());
    }
    run.SetLabel(std::to_string(qRound(shape.Lens.BoardSize * ratio)) + " px");
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    for (int64_t board : {11, 19})
        for (int64_t ratio : {100, 150, 200})
            for (int64_t side : {990, 2178})
                bench->Args({side, ratio, board});
    bench->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(Walls, Filler, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(Walls, FillerOnFourThreads, 4)->Apply(Sizes);
BENCHMARK_CAPTURE(Walls, QtPolygons, 0)->Apply(Sizes);

BENCHMARK_MAIN();
