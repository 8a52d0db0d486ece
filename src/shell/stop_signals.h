#pragma once

#include <functional>

namespace duzarer {

// SIGINT and SIGTERM, taken by the GTK main loop from construction on, so that neither
// ends the process before its windows and server are closed. A signal that arrives
// before the loop runs is acted on once it does. Main thread only.
class StopSignals {
public:
    StopSignals();
    // Blocks both signals again: they wait while the process finishes shutting down.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // What to do when a signal arrives (close the windows).
    void on_signal(std::function<void()> action) { action_ = std::move(action); }

private:
    static int dispatch(void* self);

    std::function<void()> action_;
    unsigned interrupt_ = 0;
    unsigned terminate_ = 0;
};

}  // namespace duzarer
