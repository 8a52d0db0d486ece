#pragma once

namespace duzarer {

struct ServeOptions {
    int port = 0;
    bool open_browser = false;
};

// Runs the start-up sequence and the loopback server until SIGINT or SIGTERM.
// Returns the process exit status.
int run_serve(const ServeOptions& options);

} // namespace duzarer
