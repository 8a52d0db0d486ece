/*
 * Looks up the command, turns the body into an arguments object, and runs invoke_command on the
 * one-thread blocking queue or the async pool while the caller waits on a future.
 */
#include "commands/dispatcher.h"

#include <future>

#include "core/memory.h"

namespace duzarer {

Dispatcher::Dispatcher(CommandTable table, AppState& state, Services& services, unsigned async_workers)
    : table_(std::move(table)), state_(state), services_(services), async_(async_workers) {}

CallResult Dispatcher::call(const CallRequest& request) {
    const Command* command = table_.find(request.command);
    if (!command) {
        return {CallResult::Status::UnknownCommand, Json("Unknown command: " + request.command)};
    }

    Json args = Json::object();
    if (command->raw_body) {
        // The raw-body command decides itself what a JSON body means.
    } else if (!request.body_is_json) {
        return {CallResult::Status::Failed,
                Json("The command " + command->name + " expects its arguments as a JSON object.")};
    } else if (!request.body.empty()) {
        args = Json::parse(request.body, nullptr, false);
        if (args.is_discarded()) {
            return {CallResult::Status::Failed,
                    Json("The arguments of the command " + command->name + " are not valid JSON.")};
        }
    }

    // The packaged_task sits in a shared_ptr because post takes a copyable std::function.
    // Capturing request and args by reference works, since call waits on answer.get() before they
    // go out of scope.
    auto task = std::make_shared<std::packaged_task<CallResult()>>([&, command] {
        CommandContext context{state_,
                               services_,
                               request.window,
                               request.body,
                               request.headers,
                               request.body_is_json,
                               request.body_file.get()};
        return invoke_command(*command, context, args);
    });
    auto answer = task->get_future();
    (command->mode == Mode::Blocking ? blocking_ : async_).post([task] { (*task)(); });
    CallResult result = answer.get();
    give_back_free_memory();
    return result;
}

} // namespace duzarer
