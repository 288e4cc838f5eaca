// The window application's entry, looked up by name when `korvane` is started without a command.
#include "app/KorvaneApp.h"

extern "C" __attribute__((visibility("default"))) int korvane_window_main(int argc, char** argv)
{
    return korvane::KorvaneApp::run(argc, argv);
}
