// Mouse move to paint, seen from the X server: with a button held down (the
// caller presses it, with xdotool), the pointer is moved step by step, and
// each step is timed from the move until the pixels around the place moved
// to change on the screen. Steps are far enough apart that each is a frame
// of its own.
//
//   e2e_drag_latency X Y DX DY STEPS [PAUSE_MS]
// prints one line per step, "step_ms 7.3", then "median_ms M p95_ms P max_ms X".

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The pixels of a rectangle of the screen.
std::vector<unsigned long> grab(Display* display, int x, int y, int w, int h)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            pixels.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s X Y DX DY STEPS [PAUSE_MS]\n", argv[0]);
        return 2;
    }
    const int x0 = std::atoi(argv[1]);
    const int y0 = std::atoi(argv[2]);
    const int dx = std::atoi(argv[3]);
    const int dy = std::atoi(argv[4]);
    const int steps = std::atoi(argv[5]);
    const int pause = argc > 6 ? std::atoi(argv[6]) : 40;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    // Around the handle as it moves: the square drawn at the line's end.
    constexpr int margin = 10;
    std::vector<double> times;
    for (int step = 1; step <= steps; ++step) {
        const int fromX = x0 + (step - 1) * dx;
        const int fromY = y0 + (step - 1) * dy;
        const int toX = x0 + step * dx;
        const int toY = y0 + step * dy;
        const int left = std::min(fromX, toX) - margin;
        const int top = std::min(fromY, toY) - margin;
        const int width = std::abs(toX - fromX) + 2 * margin + 1;
        const int height = std::abs(toY - fromY) + 2 * margin + 1;
        const std::vector<unsigned long> before = grab(display, left, top, width, height);

        const auto moved = Clock::now();
        XWarpPointer(display, None, root, 0, 0, 0, 0, toX, toY);
        XFlush(display);
        double ms = -1;
        while (std::chrono::duration<double, std::milli>(Clock::now() - moved).count() < 2000) {
            if (grab(display, left, top, width, height) != before) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - moved).count();
                break;
            }
            // A short rest between looks, so the looking does not keep the
            // server (and a core of a small machine) from the program.
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        if (ms < 0) {
            std::fprintf(stderr, "step %d: nothing changed on the screen\n", step);
            return 1;
        }
        std::printf("step_ms %.2f\n", ms);
        times.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double fraction) { return times[std::min(times.size() - 1, size_t(fraction * times.size()))]; };
    std::printf("median_ms %.2f p95_ms %.2f max_ms %.2f\n", at(0.5), at(0.95), times.back());
    XCloseDisplay(display);
    return 0;
}
