#!/usr/bin/env python3
"""Plays the steps of removal_plan on one or more running copies of the program, each on its
own X server, and measures every single key press or window resize the plan names: CPU time of
the program and its X server together, and wall time until both are quiet again. The copies
take turns step by step, the first of them changing from step to step, so that both sides of
a comparison meet the machine in the same state; each round also times one plain frame copy
(frame_copy), so CPU comes out in frame copies of the same moment. The CPU is read from each
process's own clock, which keeps the time of its threads that have ended (the walls' threads
of a resize); the whole run's figure is checked against the kernel's count in /proc/PID/stat.
Every measured resize goes to a size the program has not had before, as in a live drag, so no
picture kept by size can serve it. Started by bench/redraw_x11.sh, which starts the servers and
the programs and hands over their ids:
  redraw_x11.py PLAN FRAME_COPY WARMUP NAME:DISPLAY:WINDOW:PID:SERVER_PID:RATIO:READER_RUN ...
READER_RUN is empty, or the XDG_RUNTIME_DIR of the copy's accessibility bus and screen reader,
whose CPU is then measured too, beside that of the program and its X server.
PLAN holds two phases of rounds: the default window, then the window grown to a 2178 px square;
the first WARMUP rounds of each phase are played but not counted."""

import ctypes
import ctypes.util
import os
import statistics
import subprocess
import sys
import time
import zlib

QUIET_NS = 60_000_000  # this long without CPU use by the program or its server: quiet
NOISE_NS = 20_000      # smaller steps of CPU time are not counted as activity
POLL_S = 0.0005
TIMEOUT_NS = 30_000_000_000
SQUARE = 2178               # 11 cells of 198 screen pixels
LARGE_WINDOW = (2300, 2260)  # gives that square at ratio 1
SCREEN = (3840, 2160)        # the second unit: a copy of a whole window of that screen

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
    [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def cpu_clock_of(pid):
    # The process's clock, not a thread's: the kernel adds an ended thread's time to it.
    clock = ctypes.c_int()
    if libc.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        raise OSError(ctypes.get_errno(), f"no CPU clock for process {pid}")
    return clock.value


def cpu_clock(pid):
    try:
        return cpu_clock_of(pid)
    except OSError as error:
        sys.exit(str(error))


class Copy:
    """One running program on its own X server."""

    def __init__(self, argument):
        self.name, display, window, pid, server, ratio, run = argument.rsplit(":", 6)
        self.ratio = float(ratio)
        # One logical pixel more for each of the 11 cells.
        self.grow = -(-11 * int(self.ratio * 2) // 2)
        self.display = x11.XOpenDisplay(f":{display}".encode())
        if not self.display:
            sys.exit(f"cannot open display :{display}")
        self.window = int(window)
        self.screen = self.size(x11.XDefaultRootWindow(self.display))
        self.pids = [int(pid), int(server)]
        self.clocks = [cpu_clock(p) for p in self.pids]
        self.started = (self.cpu(), self.ticks())
        # With a screen reader: the folder its processes and those of the accessibility bus
        # have as XDG_RUNTIME_DIR, by which they are found.
        self.run = run
        self.groups = {"bus": {}, "reader": {}}  # pid -> clock
        self.last = {}                           # clock -> last reading, for a process gone
        self.find_reader()
        self.keycodes = {}
        self.samples = {}  # (phase, action) -> [(cpu ns, wall ns, frame copy ns)]
        self.checks = []   # (round, side matched or None)
        self.sizes = set()  # every window size the program was given
        self.resizes = 0    # measured resize steps so far in this phase

    # The kernel's count of the processes' CPU time in ticks, threads that ended included.
    def ticks(self):
        total = 0
        for pid in self.pids:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        return total

    # The clocks' CPU time since the start against the kernel's ticks, both in ns.
    def cpu_against_ticks(self):
        tick_ns = 1e9 / os.sysconf("SC_CLK_TCK")
        return self.cpu() - self.started[0], (self.ticks() - self.started[1]) * tick_ns, tick_ns

    def cpu(self):
        return sum(time.clock_gettime_ns(clock) for clock in self.clocks)

    # The accessibility bus (its launcher, its dbus-daemon and the registry, and the session
    # bus) and the reader (Orca, speech-dispatcher and its output module): every process that
    # has the copy's folder as XDG_RUNTIME_DIR, but the program. Some start only when first
    # needed, so they are looked for again before every round.
    def find_reader(self):
        if not self.run:
            return
        mark = f"XDG_RUNTIME_DIR={self.run}".encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) in self.pids:
                continue
            pid = int(entry)
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if mark not in environ.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/comm") as comm:
                    command = comm.read().strip()
            except OSError:
                continue
            group = "reader" if command.startswith(("orca", "speech-dispatch", "sd_")) else "bus"
            if pid not in self.groups[group]:
                try:
                    self.groups[group][pid] = cpu_clock_of(pid)
                except OSError:
                    pass

    def group_cpu(self, group):
        total = 0
        for clock in self.groups[group].values():
            try:
                self.last[clock] = time.clock_gettime_ns(clock)
            except OSError:
                pass  # ended: its time so far
            total += self.last.get(clock, 0)
        return total

    # Program and X server, the bus, the reader.
    def readings(self):
        return self.cpu(), self.group_cpu("bus"), self.group_cpu("reader")

    # Waits until the program and its server (and the bus and the reader, where there are)
    # have been quiet for QUIET_NS, starting from known CPU readings at a known time; gives
    # the time of the last activity and the readings then.
    def settle(self, start_ns=None, start=None):
        last_change = start_ns if start_ns is not None else time.monotonic_ns()
        last = start if start is not None else self.readings()
        begin = last_change
        while True:
            time.sleep(POLL_S)
            now, current = time.monotonic_ns(), self.readings()
            if sum(current) - sum(last) > NOISE_NS:
                last, last_change = current, now
            elif now - last_change >= QUIET_NS:
                return last_change, current
            if now - begin > TIMEOUT_NS:
                sys.exit(f"{self.name}: never quiet")

    def keycode(self, name):
        if name not in self.keycodes:
            code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(name.encode()))
            if code == 0:
                sys.exit(f"no key {name}")
            self.keycodes[name] = code
        return self.keycodes[name]

    def press(self, names):
        for name in names:
            code = self.keycode(name)
            xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
            xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        x11.XFlush(self.display)

    def size(self, window=None):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        x11.XGetGeometry(self.display, self.window if window is None else window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                         ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        return w.value, h.value

    def resize(self, width, height):
        self.sizes.add((width, height))
        x11.XResizeWindow(self.display, self.window, width, height)
        x11.XFlush(self.display)

    # Times one action from quiet to quiet.
    # Gives the CPU of program and server, the wall time, and the CPU of bus and reader.
    def measure(self, action):
        self.settle()
        before, start = self.readings(), time.monotonic_ns()
        action()
        end, after = self.settle(start, before)
        cpu, bus, reader = (a - b for a, b in zip(after, before))
        return cpu, end - start, bus, reader

    # The window's pixels, as 32-bit words, each with its unused byte set as Qt sets it.
    def pixels(self):
        width, height = self.size()
        image = x11.XGetImage(self.display, self.window, 0, 0, width, height, 0xffffffff, 2)
        if not image:
            sys.exit(f"{self.name}: cannot read the window")
        info = image.contents
        if info.bits_per_pixel != 32:
            sys.exit(f"{self.name}: {info.bits_per_pixel} bits per pixel")
        data = bytearray(ctypes.string_at(info.data, info.bytes_per_line * info.height))
        data[3::4] = b"\xff" * (len(data) // 4)
        line = info.bytes_per_line
        x11.XFree(info.data)
        x11.XFree(image)
        return data, line, width, height

    # The first and last column and row of the window that hold a wall's colour.
    @staticmethod
    def walls(data, line, width, height):
        wall = b"\xff\xff\x00\xff"
        first_x, last_x, first_y, last_y = width, -1, None, None
        for y in range(height):
            row = data[y * line:y * line + width * 4]
            at = row.find(wall)
            while at != -1 and at % 4 != 0:
                at = row.find(wall, at + 1)
            if at == -1:
                continue
            end = row.rfind(wall)
            while end != -1 and end % 4 != 0:
                end = row.rfind(wall, 0, end + 3)
            first_y = y if first_y is None else first_y
            last_y = y
            first_x, last_x = min(first_x, at // 4), max(last_x, end // 4)
        return first_x, last_x, first_y, last_y

    # Sizes the window so that its square is SQUARE screen pixels, as near as the wall
    # pixels tell; the check after the first removal tells exactly.
    def fit_square(self):
        width, height = LARGE_WINDOW
        for _ in range(8):
            self.resize(width, height)
            self.settle()
            first_x, last_x, first_y, _ = self.walls(*self.pixels())
            if first_y is None:
                sys.exit(f"{self.name}: no pit in the window")
            # The walls' colour starts a pixel or two inside the square's edge.
            side = last_x - first_x + 1 + 2
            print(f"{self.name}: window {width} x {height}, square about {side} px", file=sys.stderr)
            if abs(side - SQUARE) <= self.ratio:
                return width, height
            width, height = width + SQUARE - side, height + SQUARE - side
        sys.exit(f"{self.name}: no window gives a square of {SQUARE} pixels")

    # Whether the window shows the picture the plan expects, at one of its sizes.
    def shows(self, expected):
        data, line, width, height = self.pixels()
        first_x, _, first_y, _ = self.walls(data, line, width, height)
        if first_y is None:
            return None
        shown = []
        for side, crc, wall_x, wall_y in expected:
            left, top = first_x - wall_x, first_y - wall_y
            if left < 0 or top < 0 or left + side > width or top + side > height:
                continue
            picture = b"".join(data[(top + y) * line + left * 4:(top + y) * line + (left + side) * 4]
                               for y in range(side))
            if zlib.crc32(picture) == crc:
                return side
            shown.append((side, crc, picture))
        # To look at what the window showed instead: DUMP=FOLDER, next to the planned pictures
        # removal_plan writes with REMOVAL_PLAN_PICTURES.
        for side, crc, picture in shown if os.environ.get("DUMP") else []:
            name = f"{os.environ['DUMP']}/{os.path.basename(self.name)}-{crc:08x}.ppm"
            with open(name, "wb") as out:
                out.write(f"P6 {side} {side} 255\n".encode())
                rgb = bytearray(side * side * 3)
                rgb[0::3], rgb[1::3], rgb[2::3] = picture[2::4], picture[1::4], picture[0::4]
                out.write(rgb)
        return None


def read_plan(path):
    rounds = []
    for line in open(path):
        words = line.split()
        if words[0] == "round":
            rounds.append([])
        else:
            rounds[-1].append(words)
    return rounds


def frame_copy_ns(program, *sides):
    out = subprocess.run([program, *map(str, sides)], check=True, capture_output=True, text=True).stdout
    return float(out) * 1e6


def quartiles(values):
    """The median and the middle half's ends."""
    if len(values) < 2:
        return values[0], values[0], values[0]
    low, middle, high = statistics.quantiles(values, n=4)
    return middle, low, high


def clear_of_level_mark(longest_round_s=45):
    """The game raises its level at a landing in a minute 0, 5, ..., 55 of the hour that the
    previous landing was not in, and the plan assumes level 2 throughout: a round that runs
    over such a mark plays other pieces. So a round starts only when the next mark is further
    away than the longest round takes, else just after the mark."""
    now = time.time()
    to_mark = 300 - now % 300
    if to_mark < longest_round_s:
        print(f"waiting {to_mark + 1:.0f} s for the five-minute mark to pass", file=sys.stderr)
        time.sleep(to_mark + 1)


def fresh_size(copy, window):
    """The next measured resize's window: one pixel per cell larger than the phase's window,
    then as much smaller, then two pixels per cell larger, and so on, each a size the program
    has never had."""
    k = copy.resizes // 2 + 1
    sign = 1 if copy.resizes % 2 == 0 else -1
    copy.resizes += 1
    size = (window[0] + sign * k * copy.grow, window[1] + sign * k * copy.grow)
    if size in copy.sizes:
        sys.exit(f"{copy.name}: the window had {size[0]} x {size[1]} before")
    if size[0] > copy.screen[0] or size[1] > copy.screen[1]:
        sys.exit(f"{copy.name}: a window of {size[0]} x {size[1]} is larger than the screen; fewer rounds")
    return size


# Every counted sample, one line each, for a closer look: SAMPLES=FILE.
def keep(copy, phase, action, measured, unit):
    cpu, wall, bus, reader = measured
    copy.samples.setdefault((phase, action), []).append((cpu, wall, unit, bus, reader))
    if os.environ.get("SAMPLES"):
        with open(os.environ["SAMPLES"], "a") as out:
            print(f"{copy.name} {phase} {action} {cpu / unit:.3f} {wall / 1e6:.2f} {' '.join(map(str, copy.size()))}"
                  f" {bus / unit:.3f} {reader / unit:.3f}", file=out)


def play_step(copy, step, steps, phase, counted, unit, window):
    kind = step[0]
    if kind == "keys":
        copy.press(step[1:])
        copy.settle()
    elif kind == "key":
        measured = copy.measure(lambda: copy.press([step[1]]))
        if counted:
            keep(copy, phase, step[2], measured, unit)
    elif kind == "expect":
        pass  # read with the removal before it
    elif kind == "resize":
        width, height = fresh_size(copy, window)
        measured = copy.measure(lambda: copy.resize(width, height))
        if counted:
            keep(copy, phase, step[2], measured, unit)
        if step[1] == "back":
            # The pictures after the next removal are planned for the phase's window.
            copy.resize(*window)
            copy.settle()
    else:
        sys.exit(f"unknown step {step}")
    if kind == "key" and step[2] == "removal":
        copy.settle()
        copy.checks.append((phase, copy.shows(expected_after(steps, step))))


# One round on every copy, step by step: each step is taken by all copies before the next, the
# first of them taking turns, so that a slow spell of the machine falls on both sides alike.
def play(copies, steps, phase, counted, unit, windows):
    clear_of_level_mark()
    for copy in copies:
        copy.find_reader()
    for number, step in enumerate(steps):
        order = copies if number % 2 == 0 else list(reversed(copies))
        for copy in order:
            play_step(copy, step, steps, phase, counted, unit, windows[copy.name])


def expected_after(steps, removal):
    """The expect lines that follow the removal step."""
    at = next(i for i, step in enumerate(steps) if step is removal)
    return [(int(s[1]), int(s[2], 16), int(s[3]), int(s[4])) for s in steps[at + 1:]
            if s[0] == "expect"]


def report(copies, phases, units, screens):
    names = ["newgame", "move", "turn", "drop", "removal", "resize"]
    titles = {"newgame": "new game (F2)", "move": "move", "turn": "turn", "drop": "hard drop + landing",
              "removal": "layer removal", "resize": "resize step"}
    for number, copy in enumerate(copies, 1):
        print(f"#{number}: {copy.name}, ratio {copy.ratio:g}")
    for phase, title in phases:
        unit = statistics.median(units[phase]) / 1e6
        screen = statistics.median(screens[phase]) / 1e6
        print(f"\n{title}; unit: one plain frame copy of {SQUARE} x {SQUARE} pixels = {unit:.3f} ms CPU (median); "
              f"in brackets: copies of a whole {SCREEN[0]} x {SCREEN[1]} window = {screen:.3f} ms")
        print("CPU: median [first quartile-third quartile] (median in whole-window copies); wall: median ms [quartiles]"
              + ("; paired: median of the CPU ratios of the steps the two took one after the other"
                 if len(copies) == 2 else ""))
        header = f"{'action':<20} {'n':>3}"
        for number, _ in enumerate(copies, 1):
            header += f" | #{number} CPU  wall ms"
        if len(copies) == 2:
            header += f" | {'CPU 1/2':>7} {'wall 1/2':>8} {'paired':>6}"
        print(header)
        for name in names:
            row = None
            medians = []
            for copy in copies:
                samples = copy.samples.get((phase, name), [])
                if not samples:
                    break
                cpu, low, high = quartiles([c / u for c, _, u, _, _ in samples])
                wall, wall_low, wall_high = quartiles([w / 1e6 for _, w, _, _, _ in samples])
                medians.append((cpu, wall))
                row = (row or f"{titles[name]:<20} {len(samples):>3}") + \
                    f" | {cpu:>6.2f} [{low:.2f}-{high:.2f}] ({cpu * unit / screen:.2f}) " \
                    f"{wall:>6.1f} [{wall_low:.1f}-{wall_high:.1f}]"
            if row is None or len(medians) != len(copies):
                continue
            if len(copies) == 2:
                (cpu1, wall1), (cpu2, wall2) = medians
                # The two took each step one right after the other: the median of those pairs'
                # ratios is less moved by a slow spell of the machine than the medians' ratio.
                first, second = (copy.samples[(phase, name)] for copy in copies)
                paired = statistics.median(a[0] / b[0] for a, b in zip(first, second))
                row += f" | {cpu1 / cpu2:>7.2f} {wall1 / wall2:>8.2f} {paired:>6.2f}"
            print(row)
        # With a screen reader: what the accessibility bus and the reader spent on each action.
        if any(copy.run for copy in copies):
            print("with a screen reader listening, CPU median [quartiles] of the bus; of the reader:")
            for name in names:
                row = f"{titles[name]:<20}"
                for number, copy in enumerate(copies, 1):
                    samples = copy.samples.get((phase, name), [])
                    if not samples:
                        break
                    bus, bus_low, bus_high = quartiles([b / u for _, _, u, b, _ in samples])
                    reader, reader_low, reader_high = quartiles([r / u for _, _, u, _, r in samples])
                    row += f" | #{number} {bus:.2f} [{bus_low:.2f}-{bus_high:.2f}]; {reader:.2f} [{reader_low:.2f}-{reader_high:.2f}]"
                else:
                    print(row)
    print()
    for number, copy in enumerate(copies, 1):
        good = sum(1 for _, side in copy.checks if side is not None)
        sides = sorted({side for _, side in copy.checks if side is not None})
        print(f"#{number}: the picture after the removal was the planned one in {good} of "
              f"{len(copy.checks)} rounds (squares of {', '.join(map(str, sides))} px)")


def main():
    plan, frame_copy, warmup = sys.argv[1], sys.argv[2], int(sys.argv[3])
    copies = [Copy(argument) for argument in sys.argv[4:]]
    rounds = read_plan(plan)
    half = len(rounds) // 2
    phases = [("default", "default window"), ("large", f"window with a {SQUARE} px square")]
    units = {"default": [], "large": []}
    screens = {"default": [], "large": []}
    windows = {copy.name: copy.size() for copy in copies}
    for copy in copies:
        copy.sizes.add(windows[copy.name])
    for number, steps in enumerate(rounds):
        phase = "default" if number < half else "large"
        if number == half:
            for copy in copies:
                windows[copy.name] = copy.fit_square()
                copy.resizes = 0
        unit = frame_copy_ns(frame_copy, SQUARE)
        units[phase].append(unit)
        screens[phase].append(frame_copy_ns(frame_copy, *SCREEN))
        counted = (number % half) >= warmup
        play(copies, steps, phase, counted, unit, windows)
        print(f"round {number} ({phase}{'' if counted else ', warm-up'}) done", file=sys.stderr)
        # The figures so far, for a run that is cut short: PROGRESS=FILE.
        if os.environ.get("PROGRESS"):
            with open(os.environ["PROGRESS"], "w") as out:
                saved, sys.stdout = sys.stdout, out
                try:
                    report(copies, [p for p in phases if units[p[0]]], units, screens)
                finally:
                    sys.stdout = saved
    report(copies, phases, units, screens)
    counted_all = True
    for number, copy in enumerate(copies, 1):
        clocks, ticks, tick = copy.cpu_against_ticks()
        print(f"#{number}: CPU over the run by the process clocks {clocks / 1e9:.3f} s, "
              f"by the kernel's ticks {ticks / 1e9:.3f} s")
        counted_all &= abs(clocks - ticks) <= 0.02 * ticks + 2 * len(copy.pids) * tick
    if not counted_all:
        sys.exit("the process clocks and the kernel's ticks disagree")
    if any(side is None for copy in copies for _, side in copy.checks):
        sys.exit("a removal did not leave the planned picture")


if __name__ == "__main__":
    main()
