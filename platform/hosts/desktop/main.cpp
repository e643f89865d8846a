// Mossglade on the desktop: parse the command line and run the host.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/hosts/desktop/DesktopHost.h"
#include "platform/hosts/desktop/DesktopIdentity.h"
#include "platform/hosts/desktop/DesktopOptions.h"
#include "platform/core/Terminal.h"

int main(int argc, char** argv) {
    // Read before anything else, so the start time given to the host also covers parsing the
    // options.
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    DesktopOptions options;
    std::string error;
    // Bad arguments exit with 2, while the version and help requests below exit with 0 before any
    // host is built.
    if (!DesktopOptions::Parse(args, options, error)) {
        Terminal::Say(error + "\nTry 'mossglade --help' for the options.");
        return 2;
    }
    if (options.version) {
        std::printf("mossglade %s\n", MOSSGLADE_VERSION);
        return 0;
    }
    if (options.help) {
        std::fputs(DesktopOptions::Usage(), stdout);
        return 0;
    }
    DesktopIdentity::Announce();
    // The options are moved into the host, so nothing after this line may read them.
    DesktopHost host(std::move(options), start);
    return host.Run();
}
