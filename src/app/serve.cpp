#include "app/serve.h"

#include <signal.h>

#include <iostream>

#include "app/data_dirs.h"
#include "app/platform_services.h"
#include "app/startup.h"
#include "commands/dispatcher.h"
#include "prefs/preferences.h"
#include "server/loopback_server.h"

namespace duzarer {

int run_serve(const ServeOptions& options) {
    // Signals are taken by sigwait below, not by whichever thread happens to run.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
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
    Dispatcher dispatcher(build_command_table(), *started.state, services);
    ServerConfig config;
    config.port = options.port;
    config.runtime_file = started.app_data_dir / "server.json";
    const AppState& state = *started.state;
    config.prefs_script = [&state] { return prefs_script(state.settings_file); };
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
    std::cout << "Duzarer is ready at " << server.url() << "?token=" << server.token() << std::endl;

    int received = 0;
    sigwait(&stop_signals, &received);
    server.stop();
    return 0;
}

} // namespace duzarer
