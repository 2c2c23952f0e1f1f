// The floor under the content checker: the same decodes it makes (every
// picture and thumbnail of a content folder, read whole and decoded at 1/8
// scale, the whole entropy-coded data still read) done in one process with
// libjpeg alone, on as many threads as the checker uses, nothing else. It
// is timed from outside, a fresh process as the checker is.
//
//   checker-decodefloor FOLDER

#include "barejpeg.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

QStringList picturesOf(const QString& folder)
{
    QStringList files;
    for (const char* subfolder : {"img", "prev"}) {
        const QDir dir(folder + QLatin1Char('/') + QLatin1String(subfolder));
        for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

// The checker's way of sharing the work: one decoder's memory per thread,
// the next file to whichever thread is free.
int decodeAll(const QStringList& files)
{
    std::atomic<qsizetype> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        bare::Pixels pixels;
        for (qsizetype i = next++; i < files.size(); i = next++) {
            if (!bare::decodeJpeg(bare::readFile(files[i]), 1, pixels))
                ++failed;
        }
    };
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < count; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: checker-decodefloor FOLDER\n");
        return 2;
    }
    const QStringList files = picturesOf(QString::fromLocal8Bit(argv[1]));
    const int failed = decodeAll(files);
    if (failed > 0) {
        std::fprintf(stderr, "checker-decodefloor: %d of %lld files did not decode\n", failed,
                     static_cast<long long>(files.size()));
        return 1;
    }
    return 0;
}
