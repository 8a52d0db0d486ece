#include "server/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>

#include "core/files.h"
#include "core/json.h"
#include "core/random.h"
#include "server/page_assets.h"

namespace duzarer {
namespace {

constexpr const char* kTokenHeader = "X-Duzarer-Token";
// The cookie's name carries the port: cookies do not tell ports apart, so with one name for
// all, a second instance opened in the same browser would replace the first one's cookie.
std::string token_cookie_name(int port) { return "duzarer_token_" + std::to_string(port); }

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// WebAssembly may be compiled (the PDF engine decodes scanned images with it), never text.
std::string content_security_policy(const std::string& nonce) {
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'nonce-" + nonce +
           "'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' blob:; "
           "font-src 'self' data:; connect-src 'self'; worker-src 'self' blob:; object-src 'none'; "
           "base-uri 'none'; frame-ancestors 'none'; form-action 'none'";
}

// Escapes text for a JavaScript string inside a <script> element.
std::string js_string(std::string_view text) {
    std::string out = Json(std::string(text)).dump();
    std::string safe;
    for (char c : out) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

// Runs each task at once on the thread that accepted the connection: the task only hands
// the connection to the gate.
class InlineTaskQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// The HTTP library's view of a request the gate has read in full: the bytes are replayed
// from memory (never waiting on the client) and the answer goes straight to the socket,
// each write allowed a bounded time.
class ReplayStream : public httplib::Stream {
public:
    ReplayStream(int fd, std::string_view bytes, std::chrono::milliseconds write_time)
        : fd_(fd), bytes_(bytes), write_time_(write_time) {}

    bool is_readable() const override { return !bytes_.empty(); }
    bool is_writable() const override { return wait_writable(); }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, bytes_.size());
        std::copy_n(bytes_.data(), n, ptr);
        bytes_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            const ssize_t sent = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return sent;
            if (errno != EINTR && !wait_writable()) return -1;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    bool wait_writable() const {
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, static_cast<int>(write_time_.count())) > 0 && (p.revents & POLLOUT) != 0;
    }
    template <typename Query>
    void address(Query query, std::string& ip, int& port) const {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        ip.clear();
        port = 0;
        if (query(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0 || storage.ss_family != AF_INET) return;
        const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(in->sin_port);
    }

    int fd_;
    std::string_view bytes_;
    std::chrono::milliseconds write_time_;
};

}  // namespace

// The HTTP library's server, but the connections it accepts go to the request gate, and
// the gate's complete requests come back to answer().
class GatedHttpServer : public httplib::Server {
public:
    GatedHttpServer() {
        // The library takes ownership of the queue it is handed.
        new_task_queue = [] { return new InlineTaskQueue; };
    }
    void set_gate(RequestGate& gate) { gate_ = &gate; }
    // Asked first about every request; true when it took the connection over for itself.
    void set_take_over(std::function<bool(int fd, std::string_view request)> take_over) {
        take_over_ = std::move(take_over);
    }

    // Answers one request on this thread; returns whether the connection stays open.
    bool answer(int fd, GatedRequest& request, std::chrono::milliseconds write_time) {
        if (take_over_ && take_over_(fd, request.bytes)) return false;
        ReplayStream stream(fd, request.bytes, write_time);
        const httplib::Request* current = nullptr;
        const auto remember = [&](httplib::Request& req) {
            current = &req;
            if (!request.body_file) return;
            const std::lock_guard lock(uploads_mutex_);
            uploads_[current] = request.body_file;
        };
        bool closed = false;
        const bool answered = process_request(stream, false, closed, remember);
        if (current && request.body_file) {
            const std::lock_guard lock(uploads_mutex_);
            uploads_.erase(current);
        }
        return answered && !closed;
    }

    // The body of a raw upload, received into a file by the gate; null for other requests.
    std::shared_ptr<IncomingFile> body_file(const httplib::Request& req) {
        const std::lock_guard lock(uploads_mutex_);
        const auto it = uploads_.find(&req);
        return it == uploads_.end() ? nullptr : it->second;
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        gate_->admit(sock);
        return true;
    }

    RequestGate* gate_ = nullptr;
    std::function<bool(int fd, std::string_view request)> take_over_;
    std::mutex uploads_mutex_;
    std::map<const httplib::Request*, std::shared_ptr<IncomingFile>> uploads_;
};

LoopbackServer::LoopbackServer(Dispatcher& dispatcher, ServerConfig config)
    : dispatcher_(dispatcher),
      config_(std::move(config)),
      token_(random_hex(32)),
      http_(std::make_unique<GatedHttpServer>()),
      events_(std::make_unique<EventStreams>()) {
    install_routes();
    http_->set_take_over([this](int fd, std::string_view request) { return take_event_stream(fd, request); });
    gate_ = std::make_unique<RequestGate>(
        config_.limits, token_,
        config_.upload_folder ? config_.upload_folder : [] { return std::filesystem::temp_directory_path(); },
        [this](int fd, GatedRequest& request) { return http_->answer(fd, request, config_.limits.write_time); });
    http_->set_gate(*gate_);
}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::host_allowed(std::string_view host) const {
    const std::string port = std::to_string(port_);
    return host == "127.0.0.1:" + port || host == "localhost:" + port;
}

bool LoopbackServer::token_allowed(std::string_view header_token, std::string_view cookie_header) const {
    return same_secret(header_token, token_) ||
           same_secret(cookie_value(cookie_header, token_cookie_name(port_)), token_);
}

void LoopbackServer::publish(std::string_view event, std::string_view data) { events_->send(event, data); }

bool LoopbackServer::take_event_stream(int fd, std::string_view request) {
    const std::size_t line_end = request.find("\r\n");
    if (line_end == std::string_view::npos) return false;
    const std::string_view line = request.substr(0, line_end);
    if (!line.starts_with("GET /events ") && !line.starts_with("GET /events?")) return false;
    // The same rules as for every other request but a command: the instance's cookie (all an
    // EventSource can send) or the header. Anything else goes on to be refused as usual.
    std::string_view host, header_token, cookie;
    std::string_view rest = request.substr(line_end + 2);
    while (!rest.empty() && !rest.starts_with("\r\n")) {
        const std::size_t end = std::min(rest.find("\r\n"), rest.size());
        const std::string_view header = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 2, rest.size()));
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lower(std::string(header.substr(0, colon)));
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (name == "host")
            host = value;
        else if (name == "x-duzarer-token")
            header_token = value;
        else if (name == "cookie")
            cookie = value;
    }
    if (!host_allowed(host) || !token_allowed(header_token, cookie)) return false;
    const int stream = ::dup(fd);
    if (stream < 0) return false;
    events_->open(stream);
    return true;
}

std::string LoopbackServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void LoopbackServer::install_routes() {
    // The gate has refused larger bodies already.
    http_->set_payload_max_length(config_.limits.body_bytes);

    // Host and token checks come before any route.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Nothing on loopback gains from compression, and the library would brotli-compress
        // every large reply at its slowest setting (seconds for a long note list). The request
        // object is the server's own, so dropping the header here is safe.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        if (!host_allowed(req.get_header_value("Host"))) {
            res.status = 403;
            res.set_content("Forbidden", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool via_header = same_secret(req.get_header_value(kTokenHeader), token_);
        const bool via_cookie = token_allowed("", req.get_header_value("Cookie"));
        const bool via_query =
            req.method == "GET" && req.path == "/" && same_secret(req.get_param_value("token"), token_);
        const bool is_ipc = req.path.rfind("/ipc/", 0) == 0;
        // A command needs the header itself: no other web site can set it.
        const bool allowed = is_ipc ? via_header : (via_header || via_cookie || via_query);
        if (!allowed) {
            res.status = 401;
            res.set_content("Unauthorized", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (via_query && !via_header) {
            res.status = 303;
            res.set_header("Set-Cookie",
                           token_cookie_name(port_) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
            res.set_header("Location", "/");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http_->set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        if (!res.has_header("Content-Security-Policy"))
            res.set_header("Content-Security-Policy", content_security_policy(random_hex(16)));
    });

    http_->Post(R"(/ipc/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
        CallRequest call;
        call.command = req.matches[1];
        call.body = req.body;
        call.body_file = http_->body_file(req);
        call.body_is_json = lower(req.get_header_value("Content-Type")).rfind("application/octet-stream", 0) != 0;
        for (const auto& [name, value] : req.headers) call.headers[lower(name)] = value;
        if (req.has_header("X-Duzarer-Window")) call.window = req.get_header_value("X-Duzarer-Window");
        CallResult result = dispatcher_.call(call);
        switch (result.status) {
            case CallResult::Status::Ok:
                res.status = 200;
                break;
            case CallResult::Status::Failed:
                res.status = 400;
                break;
            case CallResult::Status::UnknownCommand:
                res.status = 404;
                break;
        }
        res.set_header("Cache-Control", "no-store");
        // Moved, not copied: a note list is tens of megabytes.
        res.body = std::move(result.reply).text();
        res.set_header("Content-Type", "application/json");
    });

    http_->Get(R"(/asset/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        // httplib hands the path over already percent-decoded.
        const std::filesystem::path requested(std::string(req.matches[1]));
        std::error_code ec;
        const auto canonical = std::filesystem::canonical(requested, ec);
        bool inside = false;
        if (!ec && requested.is_absolute() && config_.asset_scope && std::filesystem::is_regular_file(canonical, ec)) {
            for (const auto& folder : config_.asset_scope()) {
                const auto root = std::filesystem::weakly_canonical(folder, ec);
                if (ec) continue;
                const auto rel = canonical.lexically_relative(root);
                if (!rel.empty() && *rel.begin() != ".." && rel.is_relative()) inside = true;
            }
        }
        if (!inside) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        try {
            res.set_content(read_file(canonical), content_type_for(canonical.filename().string()));
        } catch (const std::exception&) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
        }
    });

    http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.path == "/" ? "/index.html" : req.path;
        const auto file = find_page_file(path);
        if (!file) {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        if (path != "/index.html") {
            res.set_content(std::string(file->bytes()), content_type_for(path));
            return;
        }
        // The entry page gets the preferences, the token and the window label before
        // the page's own scripts run.
        const std::string nonce = random_hex(16);
        // A preference value holding "</script>" must not end the element early; "<" only
        // occurs inside the script's JSON strings, where \u003c means the same.
        std::string prefs;
        for (const char c : config_.prefs_script ? config_.prefs_script() : "window.__DUZARER_PREFS__ = null;")
            prefs += c == '<' ? std::string("\\u003c") : std::string(1, c);
        const std::string script = "<script nonce=\"" + nonce + "\">" + prefs +
                                   "window.__DUZARER_TOKEN__ = " + js_string(token_) +
                                   ";window.__DUZARER_WINDOW__ = window.__DUZARER_WINDOW__ || \"main\";</script>";
        std::string html(file->bytes());
        auto at = html.find("<script");
        if (at == std::string::npos) at = html.find("</head>");
        if (at == std::string::npos) at = 0;
        html.insert(at, script);
        res.set_header("Content-Security-Policy", content_security_policy(nonce));
        res.set_header("Cache-Control", "no-store");
        res.set_content(html, "text/html; charset=utf-8");
    });
}

void LoopbackServer::start() {
    if (config_.port == 0) {
        port_ = http_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("couldn't bind a loopback port");
    } else {
        if (!http_->bind_to_port("127.0.0.1", config_.port))
            throw std::runtime_error("couldn't bind 127.0.0.1:" + std::to_string(config_.port));
        port_ = config_.port;
    }
    running_ = true;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    write_runtime_file();
}

void LoopbackServer::stop() {
    events_->close_all();  // open streams never end by themselves
    if (!running_.exchange(false)) return;
    http_->stop();
    if (thread_.joinable()) thread_.join();
    gate_->stop();
    if (!config_.runtime_file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(config_.runtime_file, ignored);
    }
}

void LoopbackServer::write_runtime_file() const {
    if (config_.runtime_file.empty()) return;
    Json info = Json::object();
    info["url"] = url();
    info["port"] = port_;
    info["token"] = token_;
    info["pid"] = static_cast<long>(::getpid());
    std::filesystem::create_directories(config_.runtime_file.parent_path());
    write_file_atomically(config_.runtime_file, info.dump() + "\n", 0600);
}

}  // namespace duzarer
