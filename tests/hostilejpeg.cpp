/*
 * Builds JPEG byte streams in memory for the hostile-content tests. encodeWithLibrary drives
 * libjpeg's compressor into a buffer the library allocates, and encodeFlat uses it for a uniform
 * grey RGB picture with an optional scan script, such as those the two jpeg_scan_info builders
 * return. claimingSize patches the width and height in the first frame header it finds.
 * flatProgressiveGray needs no library: it writes markers, tables and entropy-coded bits itself,
 * and repeats one precomputed block of end-of-band runs for each AC scan.
 */
#include "hostilejpeg.h"

#include <algorithm>
#include <cstdlib>

namespace hostilejpeg {

QByteArray encodeWithLibrary(int width, int height, int components, J_COLOR_SPACE input,
                             const std::function<void(jpeg_compress_struct&)>& configure,
                             const std::function<const unsigned char*(JDIMENSION y)>& row)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be attached before jpeg_create_compress; with the standard handler
    // a fatal library error ends the process instead of returning here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = input;
    jpeg_set_defaults(&info);
    if (configure)
        configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW samples = const_cast<unsigned char*>(row(info.next_scanline));
        jpeg_write_scanlines(&info, &samples, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QByteArray encodeFlat(int width, int height, bool progressive, bool fullChroma,
                      const std::vector<jpeg_scan_info>& scans)
{
    const std::vector<unsigned char> grey(size_t(width) * 3, 128);
    return encodeWithLibrary(
        width, height, 3, JCS_RGB,
        [&](jpeg_compress_struct& info) {
            if (fullChroma)
                info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
            if (progressive)
                jpeg_simple_progression(&info);
            if (!scans.empty()) {
                // Set after jpeg_simple_progression so that a given script replaces the library's;
                // the pointer into scans stays valid because compression finishes within this
                // call.
                info.scan_info = scans.data();
                info.num_scans = int(scans.size());
            }
        },
        [&](JDIMENSION) { return grey.data(); });
}

QByteArray claimingSize(QByteArray bytes, int width, int height)
{
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        const uchar marker = uchar(bytes[i + 1]);
        // The first start-of-frame segment found is patched: FF Cx, a two-byte length, a precision
        // byte, then height and width big-endian at offsets 5..8. A width of 30000 becomes 0x75
        // 0x30; only the low 16 bits are kept.
        if (uchar(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width);
            break;
        }
    }
    return bytes;
}

std::vector<jpeg_scan_info> oneScanPerCoefficient()
{
    std::vector<jpeg_scan_info> scans;
    // Fields are comps_in_scan, component_index, Ss, Se, Ah, Al: the DC of all three components,
    // first without its lowest bit, then that bit as a refinement; then each AC coefficient of
    // each component alone, 3 × 63 = 189 scans.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 1});
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k)
            scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
    return scans;
}

std::vector<jpeg_scan_info> threeScansPerCoefficient()
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 1});
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) {
            scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 2});
            scans.push_back({1, {component, 0, 0, 0}, k, k, 2, 1});
            scans.push_back({1, {component, 0, 0, 0}, k, k, 1, 0});
        }
    return scans;
}

std::vector<AcScan> threeGrayScansPerCoefficient()
{
    std::vector<AcScan> scans;
    for (int k = 1; k < 64; ++k) {
        scans.push_back({k, k, 0, 2});
        scans.push_back({k, k, 2, 1});
        scans.push_back({k, k, 1, 0});
    }
    return scans;
}

QByteArray flatProgressiveGray(int side, const std::vector<AcScan>& acScans)
{
    QByteArray out;
    const auto word = [&](int value) {
        out.append(char(value >> 8));
        out.append(char(value));
    };
    out.append("\xFF\xD8", 2);
    out.append("\xFF\xDB", 2);  // quantisation table 0, all ones
    word(67);
    out.append('\0');
    out.append(QByteArray(64, '\1'));
    out.append("\xFF\xC2", 2);  // progressive frame, one component
    word(11);
    out.append('\x08');
    word(side);
    word(side);
    out.append("\x01\x01\x11\x00", 4);
    // DC table 0: one code of one bit for category 0.
    out.append("\xFF\xC4", 2);
    // One code of length 1 with symbol 0, so each block's DC difference costs a single 0 bit and
    // no extra bits.
    word(2 + 1 + 16 + 1);
    out.append('\x00');
    out.append('\x01');
    out.append(QByteArray(15, '\0'));
    out.append('\x00');
    // AC table 0: four-bit codes for the end-of-band runs of categories 0..14.
    out.append("\xFF\xC4", 2);
    word(2 + 1 + 16 + 15);
    // 0x10 selects AC table 0; fifteen codes of length 4 are numbered 0 to 14 in symbol order, so
    // the code for category c is c itself, which put(category, 4) relies on. Symbol c<<4 is an
    // end-of-band run with c extra bits.
    out.append('\x10');
    out.append(QByteArray(3, '\0'));
    out.append('\x0F');
    out.append(QByteArray(12, '\0'));
    for (int category = 0; category < 15; ++category)
        out.append(char(category << 4));
    // DC scan: one zero bit per block, padded with ones.
    out.append("\xFF\xDA", 2);
    word(8);
    out.append("\x01\x01\x00\x00\x00\x00", 6);
    // Blocks per side is the side rounded up to eighths: side 30000 gives 3750, so 14,062,500
    // blocks, hence qint64.
    const qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8);
    // Eight blocks per zero byte; a remainder r becomes r zero bits padded with ones (r = 3 gives
    // 0x1F), never 0xFF, so nothing needs stuffing.
    out.append(QByteArray(blocks / 8, '\0'));
    if (blocks % 8)
        out.append(char(0xFF >> (blocks % 8)));
    // The AC scans: runs of up to 32767 blocks. A refinement scan of
    // coefficients that are all zero is coded the same way.
    QByteArray bits;
    quint32 accumulator = 0;
    int count = 0;
    const auto put = [&](quint32 value, int length) {
        accumulator = (accumulator << length) | value;
        count += length;
        while (count >= 8) {
            const char byte = char(accumulator >> (count - 8));
            bits.append(byte);
            if (byte == char(0xFF))
                bits.append('\0');
            count -= 8;
        }
    };
    for (qint64 left = blocks; left > 0;) {
        // 32767 is the longest run that category 14 can express; category is floor(log2(run)) and
        // the extra bits hold run - 2^category. For 40000 blocks: 32767 as category 14 with 16383,
        // then 7233 as category 12 with 3137.
        const quint32 run = quint32(std::min<qint64>(left, 32767));
        int category = 0;
        while ((run >> (category + 1)) != 0)
            ++category;
        put(quint32(category), 4);
        put(run - (1u << category), category);
        left -= run;
    }
    while (count % 8)
        put(1, 1);
    for (const AcScan& scan : acScans) {
        out.append("\xFF\xDA", 2);
        word(8);
        out.append("\x01\x01\x00", 3);
        out.append(char(scan.first));
        out.append(char(scan.last));
        out.append(char((scan.high << 4) | scan.low));
        // The same bits serve every AC scan, so each further scan adds only its 10-byte header and
        // these bits.
        out.append(bits);
    }
    out.append("\xFF\xD9", 2);
    return out;
}

}  // namespace hostilejpeg
