// The unit bench/redraw_x11.sh measures in: one plain copy of a frame of SIDE x SIDE 32-bit
// pixels (or WIDTH x HEIGHT) from one buffer to another, both already in memory. Prints the
// median CPU time of one copy in milliseconds. Run by hand: frame_copy SIDE | WIDTH HEIGHT
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double CpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const long width = argc == 2 || argc == 3 ? std::strtol(argv[1], nullptr, 10) : 0;
    const long height = argc == 3 ? std::strtol(argv[2], nullptr, 10) : width;
    if (width < 1 || width > 20000 || height < 1 || height > 20000) {
        std::fprintf(stderr, "usage: frame_copy SIDE | WIDTH HEIGHT\n");
        return 2;
    }
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<unsigned char> source(bytes, 0xff);
    std::vector<unsigned char> target(bytes, 0x00);
    constexpr int Batches = 15;
    constexpr int Copies = 4; // back and forth, so neither buffer stays in the cache
    std::vector<double> perCopy;
    for (int batch = 0; batch < Batches; ++batch) {
        const double start = CpuMilliseconds();
        for (int copy = 0; copy < Copies; ++copy) {
            if (copy % 2 == 0)
                std::memcpy(target.data(), source.data(), bytes);
            else
                std::memcpy(source.data(), target.data(), bytes);
        }
        perCopy.push_back((CpuMilliseconds() - start) / Copies);
        // What was copied must be looked at, or the copies could go.
        if (source[bytes / 2] != 0xff || target[bytes - 1] != 0xff)
            return 1;
    }
    std::nth_element(perCopy.begin(), perCopy.begin() + Batches / 2, perCopy.end());
    std::printf("%.4f\n", perCopy[Batches / 2]);
    return 0;
}
