#include "app/serve.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/data_dirs.h"
#include "app/platform_services.h"
#include "app/startup.h"
#include "commands/dispatcher.h"
#include "core/memory.h"
#include "history/history_setup.h"
#include "history/sync_service.h"
#include "prefs/preferences.h"
#include "server/loopback_server.h"
#include "shell/gtk_shell.h"
#include "shell/placement.h"
#include "shell/stop_signals.h"
#include "watch/notes_watcher.h"
#include "watch/outside_changes.h"

namespace duzarer {
namespace {

// The main window, its layout and showing: the last steps of start-up on the desktop.
// Runs until the last window is closed, then stops the server.
// Watches the notes folder while the app runs, keeping the index in step with what other
// programs do to the note files and telling the page. Without a watcher the app still works,
// seeing those changes at the next start.
std::unique_ptr<NotesWatcher> watch_notes(const AppState& state, LoopbackServer& server) {
    auto watcher = make_notes_watcher(state.notes_dir);
    try {
        watcher->start([&state, &server](const FolderChanges& batch) {
            const NotesChanged changes = take_outside_changes(state, batch);
            if (!changes.empty()) server.publish("notes-changed", notes_changed_json(changes));
        });
    } catch (const AppError& e) {
        std::cerr << "duzarer: notes changed by other programs will show at the next start: " << e.text() << std::endl;
        return nullptr;
    }
    return watcher;
}

void run_windows(GtkShell& shell, const AppState& state, LoopbackServer& server) {
    shell.create_page_window("main");
    const bool half = startup_window_is_half(state.settings_file);
    shell.show_main_window(half);
    // Commands still running may use the shell until the server has answered them.
    shell.run([&server] { server.stop(); });
}

// The write end of the pipe through which a stop signal reaches the serving thread. A signal
// handler can reach nothing else; set once before the handler is installed.
int stop_pipe_write_end = -1;

void note_stop_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(stop_pipe_write_end, &byte, 1);
    errno = saved;
}

// SIGINT and SIGTERM while serving to a browser. Our threads block them, but libraries start
// threads of their own (the web engine's allocator does so as it loads) that leave them open:
// without a handler the default action would end the process there, skipping the clean exit.
// So the handler only writes to a pipe, whichever thread runs it, and the serving thread
// waits on that pipe.
class ServeStopSignals {
public:
    ServeStopSignals() {
        if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        stop_pipe_write_end = pipe_[1];
        struct sigaction action {};
        action.sa_handler = note_stop_signal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    ServeStopSignals(const ServeStopSignals&) = delete;
    ServeStopSignals& operator=(const ServeStopSignals&) = delete;
    ~ServeStopSignals() {
        ::close(pipe_[0]);  // the write end stays open: a late signal must find a valid pipe
    }

    // Returns once a stop signal came, at any time since construction.
    void wait(const sigset_t& stop_signals) const {
        pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
        char byte = 0;
        while (::read(pipe_[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace

int run_app(RunOptions options) {
    if (options.desktop && !GtkShell::init_display()) {
        std::cerr << "duzarer: no display is available, so Duzarer serves to a browser instead." << std::endl;
        options.desktop = false;
    }
    // Signals are taken by the window loop (desktop) or by sigwait (serve), never by
    // whichever thread happens to run; until then they wait.
    std::unique_ptr<StopSignals> window_loop_signals;
    std::unique_ptr<ServeStopSignals> serve_signals;
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    if (options.desktop)
        window_loop_signals = std::make_unique<StopSignals>();
    else {
        pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
        serve_signals = std::make_unique<ServeStopSignals>();
    }

    StartupResult started;
    try {
        started = run_startup(std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "duzarer: start-up failed: " << e.what() << std::endl;
        return 1;
    }

    const PlatformServices platform(home_dir().value_or(started.app_data_dir));
    Services services;
    platform.fill(services);
    // Lives until every command has finished, and records what is pending when it goes.
    const auto history = open_page_history(*started.state, std::cerr);
    services.history = history.get();
    const auto sync = history ? std::make_unique<SyncService>(*started.state, *history, started.app_data_dir) : nullptr;
    services.sync = sync.get();
    if (sync) sync->start();
    Dispatcher dispatcher(build_command_table(), *started.state, services);
    ServerConfig config;
    config.port = options.port;
    config.runtime_file = started.app_data_dir / "server.json";
    const AppState& state = *started.state;
    config.prefs_script = [&state] { return prefs_script(state.settings_file); };
    config.upload_folder = [&state] { return state.assets_dir(); };
    config.asset_scope = [&state] {
        return std::vector<std::filesystem::path>{state.assets_dir(), state.trash_dir / "assets",
                                                  state.backgrounds_dir()};
    };
    LoopbackServer server(dispatcher, config);
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "duzarer: couldn't start the loopback server: " << e.what() << std::endl;
        return 1;
    }

    const auto watcher = watch_notes(state, server);
    give_back_free_memory();  // what reading every note file left behind

    if (options.desktop) {
        GtkShell shell(server.url(), server.token());
        services.windows = &shell;
        window_loop_signals->on_signal([&shell] { shell.close_all_windows(); });
        run_windows(shell, state, server);
        return 0;
    }

    std::cout << "Duzarer is ready at " << server.url() << "?token=" << server.token() << std::endl;
    serve_signals->wait(stop_signals);
    if (watcher) watcher->stop();
    server.stop();
    return 0;
}

}  // namespace duzarer
