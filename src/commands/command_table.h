#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/args.h"
#include "core/app_state.h"
#include "core/json.h"

namespace duzarer {

class Services;

// Where a command runs: blocking commands one at a time in arrival order on the
// executor thread; async commands on the worker pool.
enum class Mode { Blocking, Async };

// Everything a handler may use besides its decoded arguments.
struct CommandContext {
    AppState& state;
    Services& services;
    std::string window = "main";    // label of the calling window
    std::string_view raw_body;      // the request body as sent (save_asset_raw)
    std::map<std::string, std::string> headers;  // request headers, names in lower case
    bool body_is_json = true;       // false when the body is raw bytes
};

using Handler = std::function<Json(CommandContext&, const Args&)>;

struct Command {
    std::string name;
    Mode mode = Mode::Blocking;
    std::vector<ArgSpec> args;
    Handler handler;
    bool raw_body = false;  // takes the raw request body instead of a JSON object
};

// The outcome of one call, as the transport sends it.
struct CallResult {
    enum class Status { Ok, Failed, UnknownCommand };
    Status status;
    Json value;  // the result, or a JSON string with the text the page shows
};

class CommandTable {
public:
    void add(Command command);
    const Command* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Command, std::less<>> commands_;
};

// The table of every command built so far.
CommandTable build_command_table();

// Decodes the arguments and runs the handler on the calling thread, turning every
// failure into the text the page shows.
CallResult invoke_command(const Command& command, CommandContext& context, const Json& args);

} // namespace duzarer
