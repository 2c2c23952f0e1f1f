// Linked with every object of one window-free library (the core, platform_core)
// and nothing of Qt's widget modules: a file of it that calls into a window
// class leaves an undefined symbol here, and the build stops.
int main()
{
    return 0;
}
