#pragma once

namespace duzarer {

struct RunOptions {
    bool desktop = true;  // windows of our own; else only the loopback server for a browser
    int port = 0;         // 0: chosen by the system
    bool open_browser = false;
};

// Runs the start-up sequence, the loopback server and, on the desktop, the windows,
// until the last window is closed or SIGINT or SIGTERM arrives. Without a display the
// desktop falls back to serving a browser, saying so on stderr. Returns the exit status.
int run_app(RunOptions options);

}  // namespace duzarer
