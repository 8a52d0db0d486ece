#include "shell/stop_signals.h"

#include <glib-unix.h>
#include <signal.h>

namespace duzarer {
namespace {

sigset_t stop_signal_set() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

StopSignals::StopSignals() {
    interrupt_ = g_unix_signal_add(SIGINT, &StopSignals::dispatch, this);
    terminate_ = g_unix_signal_add(SIGTERM, &StopSignals::dispatch, this);
    const sigset_t signals = stop_signal_set();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

StopSignals::~StopSignals() {
    // Blocked first: removing the last watch restores the default action, which would
    // end the process at once.
    const sigset_t signals = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    g_source_remove(interrupt_);
    g_source_remove(terminate_);
}

int StopSignals::dispatch(void* self) {
    auto& watch = *static_cast<StopSignals*>(self);
    if (watch.action_) watch.action_();
    return G_SOURCE_CONTINUE;
}

}  // namespace duzarer
