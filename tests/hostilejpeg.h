#pragma once
// Small generators of JPEG files made to hurt, shared by the hostile-content
// tests and bench/hostile/hostile_case.cpp: nothing large is stored, each
// file is made in a fraction of a second.

#include <QByteArray>

#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <functional>
#include <vector>

namespace hostilejpeg {

// Encodes with libjpeg directly, for what the program itself never writes:
// `configure` runs after the library's defaults, and `row(y)` gives the
// samples of each row.
QByteArray encodeWithLibrary(int width, int height, int components, J_COLOR_SPACE input,
                             const std::function<void(jpeg_compress_struct&)>& configure,
                             const std::function<const unsigned char*(JDIMENSION y)>& row);

// A flat grey colour picture (YCbCr, luma sampled 2x2 unless fullChroma),
// baseline, or progressive by the library's own script, or by the given scan
// script. The library encodes every scan, so a big picture with many scans
// takes seconds to make.
QByteArray encodeFlat(int width, int height, bool progressive, bool fullChroma = false,
                      const std::vector<jpeg_scan_info>& scans = {});

// The same bytes with a frame header that claims another size: what a
// 630-byte file needs to ask for gigabytes. Unchanged when there is no frame header.
QByteArray claimingSize(QByteArray bytes, int width, int height);

// Scan scripts for encodeFlat's three components, legal and each a pass over
// the whole picture per coefficient: one scan per AC coefficient and
// component (2 + 189 scans), or three per coefficient and component with
// successive approximation (2 + 567 scans).
std::vector<jpeg_scan_info> oneScanPerCoefficient();
std::vector<jpeg_scan_info> threeScansPerCoefficient();

// The spectral band and successive approximation bits of an AC scan.
struct AcScan {
    int first;  // 1..63
    int last;   // first..63
    int high;   // bit position of the previous scan of the band, 0 for the first
    int low;
};

// A real, complete progressive grey picture of side x side pixels, written
// bit by bit without the library: a DC scan in which every block codes a
// difference of 0 in one bit, then the given AC scans, each made of
// end-of-band runs (all coefficients stay zero). With the default single AC
// scan a 30000x30000 file is 1.8 MB; a thousand more scans add a few bytes each.
QByteArray flatProgressiveGray(int side, const std::vector<AcScan>& acScans = {{1, 63, 0, 0}});

// Three AC scans per coefficient with successive approximation: 189 legal
// scans over the whole grey picture.
std::vector<AcScan> threeGrayScansPerCoefficient();

}  // namespace hostilejpeg
