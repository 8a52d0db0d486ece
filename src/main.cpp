#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "app/serve.h"

namespace {

void print_help() {
    std::cout << "Duzarer " DUZARER_VERSION
                 " - Personal Knowledge Notes\n\n"
                 "Usage:\n"
                 "  duzarer                      open the desktop window\n"
                 "  duzarer serve [--port N] [--open]\n"
                 "                               serve the app to a browser on 127.0.0.1\n"
                 "  duzarer --version            print the version\n"
                 "  duzarer --help               print this help\n";
}

bool parse_port(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Large buffers, such as a note list's reply of tens of megabytes, go back to the system
    // when freed. Left to itself the allocator raises this threshold after the first one and
    // keeps the later ones in its heaps.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Every thread allocating in an arena of its own leaves each arena's free top resident,
    // which trimming doesn't reach: a few megabytes per thread that once did large work.
    // Two arenas are plenty for a handful of busy threads.
    mallopt(M_ARENA_MAX, 2);
    duzarer::RunOptions options;
    bool serve_mode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            std::cout << "Duzarer " DUZARER_VERSION "\n";
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            print_help();
            return 0;
        } else if (arg == "serve" && i == 1) {
            serve_mode = true;
        } else if (serve_mode && arg == "--port" && i + 1 < argc) {
            if (!parse_port(argv[++i], options.port)) {
                std::cerr << "duzarer: --port needs a number from 1 to 65535.\n";
                return 2;
            }
        } else if (serve_mode && arg == "--open") {
            options.open_browser = true;
        } else {
            std::cerr << "duzarer: unknown argument '" << arg << "'. Try duzarer --help.\n";
            return 2;
        }
    }
    options.desktop = !serve_mode;
    return duzarer::run_app(options);
}
