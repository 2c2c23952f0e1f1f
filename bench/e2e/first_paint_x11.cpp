// Launch to first paint of a program that reports nothing about its painting,
// seen from the X server: the time from launching it until a new top-level
// window of it shows more than one colour in its top part. For another
// program's thumbnail mode, set against the program's own reported paints.
//
//   e2e_first_paint [--timeout SECONDS] -- PROGRAM ARG...
// prints: paint_ms 251.3 peak_rss_kb 48120 window 632x1650
// and then ends the program.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::set<Window> topLevelWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::set<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        windows.insert(children, children + count);
        XFree(children);
    }
    return windows;
}

bool viewable(Display* display, Window window, XWindowAttributes& attributes)
{
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable
           && attributes.width > 1 && attributes.height > 1;
}

// True when the window's top part holds more than one colour.
bool painted(Display* display, Window window, const XWindowAttributes& attributes)
{
    const int height = attributes.height < 200 ? attributes.height : 200;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool varied = false;
    for (int y = 0; y < height && !varied; y += 2)
        for (int x = 0; x < attributes.width && !varied; x += 2)
            varied = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return varied;
}

long peakRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;  // a window may go away between listing and reading it
}

}  // namespace

int main(int argc, char** argv)
{
    double timeout = 60;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeout = std::atof(argv[++first]);
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: e2e_first_paint [--timeout SECONDS] -- PROGRAM ARG...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_first_paint: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const std::set<Window> before = topLevelWindows(display);

    const Clock::time_point launched = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    int result = 1;
    while (std::chrono::duration<double>(Clock::now() - launched).count() < timeout) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "e2e_first_paint: %s ended before painting\n", argv[first]);
            XCloseDisplay(display);
            return 1;
        }
        bool done = false;
        for (Window window : topLevelWindows(display)) {
            XWindowAttributes attributes;
            if (before.count(window) || !viewable(display, window, attributes) || !painted(display, window, attributes))
                continue;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
            std::printf("paint_ms %.1f peak_rss_kb %ld window %dx%d\n", ms, peakRssKb(child), attributes.width,
                        attributes.height);
            done = true;
            result = 0;
            break;
        }
        if (done)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (result != 0)
        std::fprintf(stderr, "e2e_first_paint: no paint within %.0f s\n", timeout);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
