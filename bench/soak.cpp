// A long seeded random game on every board size and depth, with the invariants of the game
// state checked after every step. Run by hand: soak [total steps] [seed]
// Prints steps per second and the peak resident memory; exits non-zero on the first broken
// invariant or unexpected exception.
#include "GameFakes.h"
#include "Invariants.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>

#include <sys/resource.h>

using namespace zanto;
using namespace zanto::test;

namespace {

struct Totals {
    long long steps = 0;
    long long landings = 0;
    long long gamesOver = 0;
};

// One board: the rules wired to fakes and a player that presses what a player can press.
bool SoakBoard(int32_t fieldCount, int32_t deep, long long steps, uint32_t seed, Totals& totals)
{
    Rig rig(seed);
    FakeCreationHooks hooks(rig.log, rig.state);
    hooks.settings = {{"FieldCount", fieldCount}, {"Deep", deep}, {"Speed", 1000}};
    rig.rules.Create(hooks);
    rig.host.onEnterHighScore = [&] { ++totals.gamesOver; };
    std::mt19937 player(seed ^ 0x9e3779b9u);
    const auto roll = [&](int below) {
        return std::uniform_int_distribution<int>(0, below - 1)(player);
    };

    bool placed = false;
    for (long long step = 0; step < steps; ++step) {
        rig.clock.AdvanceSeconds(roll(8) == 0 ? roll(400) : roll(2));
        rig.state.StackValid = true; // as after the renderer's redraw
        rig.log.clear();
        const int action = roll(100);
        if (action < (rig.state.Running ? 1 : 30)) {
            rig.rules.NewGame();
            placed = true;
        } else if (action < 45) {
            if (rig.host.timerOn) {
                const int32_t layer = rig.state.PieceLayer;
                rig.rules.Tick();
                if (rig.state.PieceLayer <= layer)
                    ++totals.landings;
            }
        } else if (action < 85) {
            rig.rules.PieceCommand(roll(9) - 1);
        } else if (action < 95) {
            rig.rules.HardDrop();
        } else if (action < 97) {
            rig.rules.TogglePause();
        }
        const std::string broken = CheckInvariants(rig.state, rig.host, placed);
        if (!broken.empty()) {
            std::fprintf(stderr, "board %d, depth %d, seed %u, step %lld: %s\n", fieldCount, deep,
                         seed, step, broken.c_str());
            return false;
        }
    }
    totals.steps += steps;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const long long total = argc > 1 ? std::atoll(argv[1]) : 20'000'000LL;
    const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    constexpr int boards = (MaxFieldCount - MinFieldCount + 1) * (MaxDeep - MinDeep + 1);
    const long long perBoard = total / boards + 1;

    Totals totals;
    const auto start = std::chrono::steady_clock::now();
    try {
        uint32_t boardSeed = seed;
        for (int32_t fieldCount = MinFieldCount; fieldCount <= MaxFieldCount; ++fieldCount)
            for (int32_t deep = MinDeep; deep <= MaxDeep; ++deep)
                if (!SoakBoard(fieldCount, deep, perBoard, boardSeed++, totals))
                    return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unexpected exception: %s\n", error.what());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld steps on %d boards in %.1f s: %.0f steps/s\n", totals.steps, boards, seconds,
                static_cast<double>(totals.steps) / seconds);
    std::printf("%lld landings, %lld games over, all invariants held\n", totals.landings,
                totals.gamesOver);
    std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
