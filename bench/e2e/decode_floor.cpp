// The floor for opening pictures: read files and decode the JPEG ones with
// libjpeg alone, into freshly allocated memory, with the settings the program
// decodes with (fast integer IDCT, no fancy upsampling, RGB out) at a given
// DCT scale. Runs as a fresh process and times its work inside itself, so it
// compares with the program's own click-to-paint time for the same files.
//
//   e2e_decode_floor [--scale N] [--warm JPEG] FILE...    (N of N/8, default 8)
//   e2e_decode_floor [--scale N] [--warm JPEG] --list LISTFILE   (one path a line)
// --warm decodes a file first, untimed, as the program has decoded the
// thumbnail before a picture is opened: the library's code and the
// allocator are then as warm as the program's, and the memory for the
// timed decode still fresh.
// prints: floor_ms 12.3 files 2000 peak_rss_kb 10480

#include "barejpeg.h"

#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int scale = 8;
    std::vector<std::string> paths;
    std::string warm;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--warm") == 0 && i + 1 < argc) {
            warm = argv[++i];
        } else if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) {
            std::ifstream list(argv[++i]);
            for (std::string line; std::getline(list, line);)
                if (!line.empty())
                    paths.push_back(line);
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty() || scale < 1 || scale > 8) {
        std::fprintf(stderr, "usage: e2e_decode_floor [--scale 1..8] [--warm JPEG] FILE... | --list LISTFILE\n");
        return 2;
    }
    bare::Pixels warmed;
    if (!warm.empty() && !bare::decodeJpeg(bare::readFile(QFile::decodeName(warm.c_str())), 8, warmed)) {
        std::fprintf(stderr, "cannot decode %s\n", warm.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    size_t bytesRead = 0;
    for (const std::string& path : paths) {
        const QByteArray bytes = bare::readFile(QFile::decodeName(path.c_str()));
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        bytesRead += size_t(bytes.size());
        bare::Pixels fresh;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0 && !bare::decodeJpeg(bytes, scale, fresh)) {
            std::fprintf(stderr, "cannot decode %s\n", path.c_str());
            return 1;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("floor_ms %.2f files %zu bytes %zu peak_rss_kb %ld\n", ms, paths.size(), bytesRead, usage.ru_maxrss);
    return 0;
}
