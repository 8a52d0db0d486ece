#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/args.h"
#include "core/app_state.h"
#include "core/json.h"

namespace duzarer {

class Services;
class IncomingFile;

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
    IncomingFile* body_file = nullptr;  // a raw body received into a file (large uploads)
};

// A command's answer: a value, or JSON text the handler wrote itself. Long listings are written
// as text straight from the index rows, since as a value they take several times their size.
class Reply {
public:
    Reply(Json value) : value_(std::move(value)) {}  // NOLINT: handlers return plain values
    static Reply json_text(std::string text);

    // The JSON text the transport sends; invalid UTF-8 in a value becomes U+FFFD.
    std::string text() &&;
    // The answer as a value (a text answer is read back).
    Json value() const;

private:
    Reply() = default;
    Json value_;
    std::optional<std::string> text_;
};

using Handler = std::function<Reply(CommandContext&, const Args&)>;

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
    Reply reply;  // the result, or a JSON string with the text the page shows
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
