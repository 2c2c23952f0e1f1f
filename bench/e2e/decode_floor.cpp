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

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->failed, 1);
}

std::vector<unsigned char> readFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long size = std::ftell(file);
            std::rewind(file);
            if (size > 0) {
                bytes.resize(size_t(size));
                if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
                    bytes.clear();
            }
        }
        std::fclose(file);
    }
    return bytes;
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// Fresh memory touched page by page costs more here than a decode; on 2 MB
// pages far less, so large bitmaps ask for them, as the program does.
unsigned char* allocate(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < 4 * kHugePage)
        return static_cast<unsigned char*>(std::malloc(bytes));
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* data = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (data)
        madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<unsigned char*>(data);
}

struct Free {
    void operator()(unsigned char* data) const { std::free(data); }
};

// Decodes into a fresh buffer, as a program opening a picture must; the
// buffer is touched row by row and then given back.
bool decode(const std::vector<unsigned char>& bytes, int scale)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = errorExit;
    std::unique_ptr<unsigned char, Free> pixels;
    if (setjmp(errors.failed)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = unsigned(scale);
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * info.output_components;
    pixels.reset(allocate(stride * info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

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
    if (!warm.empty() && !decode(readFile(warm), 8)) {
        std::fprintf(stderr, "cannot decode %s\n", warm.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    size_t bytesRead = 0;
    for (const std::string& path : paths) {
        const std::vector<unsigned char> bytes = readFile(path);
        if (bytes.empty()) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        bytesRead += bytes.size();
        if (endsWith(path, ".jpg") && !decode(bytes, scale)) {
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
