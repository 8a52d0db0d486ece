#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "server/event_streams.h"
#include "server/request_gate.h"

namespace duzarer {

struct ServerConfig {
    int port = 0;  // 0: chosen by the system
    std::filesystem::path runtime_file;  // server.json; empty: none written
    // The script that defines window.__DUZARER_PREFS__, read at every GET /.
    std::function<std::string()> prefs_script;
    // Folders whose files GET /asset/ may serve (canonical paths, links resolved).
    std::function<std::vector<std::filesystem::path>()> asset_scope;
    // The folder raw uploads are received into (the assets folder: stored files are named
    // there without being copied).
    std::function<std::filesystem::path()> upload_folder;
    GateLimits limits;
};

class GatedHttpServer;

// The loopback HTTP transport: page files, /ipc/<command> and /asset/<path>, all behind
// a per-process token. Binds 127.0.0.1 only. Every request is read in full by the request
// gate before the HTTP library's routing answers it on a worker thread.
class LoopbackServer {
public:
    LoopbackServer(Dispatcher& dispatcher, ServerConfig config);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds and starts serving on a thread of its own; writes server.json. Throws on failure.
    void start();
    // Stops serving and removes server.json. Safe to call twice.
    void stop();

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // http://127.0.0.1:PORT/
    std::string url() const;
    // Sends an event to every open GET /events stream.
    void publish(std::string_view event, std::string_view data);
    std::size_t open_event_streams() const { return events_->count(); }

private:
    void install_routes();
    // Takes the connection over as an event stream when the request is an admitted GET /events.
    bool take_event_stream(int fd, std::string_view request);
    bool host_allowed(std::string_view host) const;
    bool token_allowed(std::string_view header_token, std::string_view cookie_header) const;
    void write_runtime_file() const;

    Dispatcher& dispatcher_;
    ServerConfig config_;
    std::string token_;
    int port_ = 0;
    std::unique_ptr<GatedHttpServer> http_;
    std::unique_ptr<RequestGate> gate_;
    std::unique_ptr<EventStreams> events_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace duzarer
