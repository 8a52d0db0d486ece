#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_table.h"
#include "commands/executors.h"
#include "commands/services.h"
#include "core/incoming_file.h"

namespace duzarer {

// One incoming call, as the transport decoded it.
struct CallRequest {
    std::string command;
    std::string body;                            // JSON text, or raw bytes
    bool body_is_json = true;                    // false for application/octet-stream
    std::map<std::string, std::string> headers;  // names in lower case
    std::string window = "main";
    std::shared_ptr<IncomingFile> body_file = {};  // a raw body received into a file instead
};

// Routes calls to the blocking executor or the worker pool and waits for the answer.
class Dispatcher {
public:
    Dispatcher(CommandTable table, AppState& state, Services& services, unsigned async_workers = 4);

    // Safe to call from any thread; blocks until the command has finished.
    CallResult call(const CallRequest& request);

    const CommandTable& table() const { return table_; }

private:
    CommandTable table_;
    AppState& state_;
    Services& services_;
    TaskQueue blocking_{1};
    TaskQueue async_;
};

} // namespace duzarer
