#include "app/serve.h"

#include <signal.h>

#include <iostream>
#include <memory>

#include "app/data_dirs.h"
#include "app/platform_services.h"
#include "app/startup.h"
#include "commands/dispatcher.h"
#include "history/history_setup.h"
#include "prefs/preferences.h"
#include "server/loopback_server.h"
#include "shell/gtk_shell.h"
#include "shell/placement.h"
#include "shell/stop_signals.h"

namespace duzarer {
namespace {

// The main window, its layout and showing: the last steps of start-up on the desktop.
// Runs until the last window is closed, then stops the server.
void run_windows(GtkShell& shell, const AppState& state, LoopbackServer& server) {
    shell.create_page_window("main");
    const bool half = startup_window_is_half(state.settings_file);
    shell.show_main_window(half);
    // Commands still running may use the shell until the server has answered them.
    shell.run([&server] { server.stop(); });
}

}  // namespace

int run_app(RunOptions options) {
    if (options.desktop && !GtkShell::init_display()) {
        std::cerr << "duzarer: no display is available, so Duzarer serves to a browser instead." << std::endl;
        options.desktop = false;
    }
    // Signals are taken by the window loop (desktop) or by sigwait (serve), never by
    // whichever thread happens to run; until then they wait.
    std::unique_ptr<StopSignals> window_loop_signals;
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    if (options.desktop)
        window_loop_signals = std::make_unique<StopSignals>();
    else
        pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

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

    if (options.desktop) {
        GtkShell shell(server.url(), server.token());
        services.windows = &shell;
        window_loop_signals->on_signal([&shell] { shell.close_all_windows(); });
        run_windows(shell, state, server);
        return 0;
    }

    std::cout << "Duzarer is ready at " << server.url() << "?token=" << server.token() << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    server.stop();
    return 0;
}

}  // namespace duzarer
