#!/usr/bin/env python3
"""Runs bench_pit once and prints every scenario as a ratio to two plain frame copies of the
same size, ratio and board, measured in the same run; with an older renderer built in
(ZANTO_BENCH_BASELINE), its figure stands beside this one's. With repetitions, each figure is
the median of its runs; interleaved at random, the two renderers meet the same noise.
Run by hand: bench/pit_ratios.py [build-release/bench/bench_pit] [extra bench_pit arguments]"""

import json
import statistics
import subprocess
import sys

program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench_pit"
extra = sys.argv[2:]
out = subprocess.run([program, "--benchmark_format=json", *extra], check=True, capture_output=True, text=True).stdout
runs = json.loads(out)["benchmarks"]

# With --benchmark_repetitions, the median of a scenario's runs stands for it.
samples = {}
for run in runs:
    if run.get("run_type") == "aggregate":
        continue
    name, *args = run["run_name"].split("/")
    if name in ("before", "after"):
        side, name = name, args.pop(0)
    else:
        side = "ref"
    config = tuple(int(a) for a in args[:3])  # side, ratio in hundredths, board
    samples.setdefault((side, name, config), []).append(run["real_time"])  # microseconds
times = {key: statistics.median(values) for key, values in samples.items()}

order = ["MoveLayer0", "MoveLayer10", "LandingLayer0", "LandingLayer10", "LandingLayer20",
         "HardDrop21Redraws", "StackRebuildDense", "WallsRebuild", "RemovalLayer20", "RemovalLayer10",
         "NewGameAfterDensePit", "ResizeStepNewCellSize", "Panel2ResizeAndFullRebuild", "Panel2Resize"]
names = {name for (side, name, _) in times if side != "ref"}
scenarios = [n for n in order if n in names] + sorted(names - set(order))
configs = sorted({config for (_, _, config) in times}, key=lambda c: (c[2], c[1], c[0]))

print(f"{'scenario':<20} {'px':>5} {'ratio':>5} {'board':>5} {'2 copies ms':>11} "
      f"{'before ms':>10} {'after ms':>9} {'before/copies':>13} {'after/copies':>12} {'after/before':>12}")
for name in scenarios:
    for config in configs:
        copies = times.get(("ref", "TwoFrameCopies", config))
        after = times.get(("after", name, config))
        if copies is None or after is None:
            continue
        before = times.get(("before", name, config))
        before_text = f"{before / 1000:10.2f}" if before is not None else f"{'-':>10}"
        before_ratio = f"{before / copies:13.2f}" if before is not None else f"{'-':>13}"
        change = f"{after / before:12.3f}" if before is not None else f"{'-':>12}"
        print(f"{name:<20} {config[0]:>5} {config[1] / 100:>5g} {config[2]:>5} {copies / 1000:11.2f} "
              f"{before_text} {after / 1000:9.2f} {before_ratio} {after / copies:12.3f} {change}")
