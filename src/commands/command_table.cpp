/*
 * Keeps the registered commands by name and runs one with its arguments checked, turning every
 * failure into a Failed result whose value is the page's sentence. Reply carries either a Json
 * value or prebuilt JSON text and converts between them on demand.
 */
#include "commands/command_table.h"

#include <stdexcept>

#include "core/app_error.h"

namespace duzarer {

void CommandTable::add(Command command) {
    // The name is copied before command is moved into the map; a second command with the same name
    // throws.
    const std::string name = command.name;
    if (!commands_.emplace(name, std::move(command)).second)
        throw std::logic_error("command registered twice: " + name);
}

const Command* CommandTable::find(std::string_view name) const {
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (const auto& [name, command] : commands_) out.push_back(name);
    return out;
}

Reply Reply::json_text(std::string text) {
    Reply reply;
    reply.text_ = std::move(text);
    return reply;
}

std::string Reply::text() && {
    if (text_) return std::move(*text_);
    return value_.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text reply is parsed again on every call.
Json Reply::value() const { return text_ ? Json::parse(*text_) : value_; }

CallResult invoke_command(const Command& command, CommandContext& context, const Json& args) {
    try {
        if (!command.raw_body) check_arguments(command.name, command.args, args);
        return {CallResult::Status::Ok, command.handler(context, Args(args))};
    } catch (const ArgumentError& e) {
        return {CallResult::Status::Failed, Json(e.message)};
    } catch (const AppError& e) {
        return {CallResult::Status::Failed, Json(e.text())};
    } catch (const std::exception& e) {
        // An unexpected failure still answers the page; the index lock has already
        // been marked broken if it was held.
        return {CallResult::Status::Failed, Json(std::string("Unexpected error: ") + e.what())};
    }
}

} // namespace duzarer
