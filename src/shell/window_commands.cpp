/*
 * Registers two asynchronous page commands that act on the desktop windows through the
 * WindowService held in the command context. One opens a further page window under a fresh label,
 * and the other prints the calling window's page to a PDF file. Both fail with an AppError when
 * the context holds no window service, and both turn window-system failures into messages the page
 * can show.
 */
#include <chrono>
#include <stdexcept>

#include "commands/command_table.h"
#include "commands/modules.h"
#include "commands/services.h"
#include "core/app_error.h"
#include "core/random.h"
#include "exports/export_destination.h"
#include "shell/window_service.h"

namespace duzarer {
namespace {

// Passed to print_to_pdf as the longest wait. When it runs out with no report, the command ends
// with the timed-out error below.
constexpr auto kPdfExportLimit = std::chrono::seconds(60);

// "win-" and the 32 hexadecimal digits of a fresh random UUID.
std::string new_window_label() {
    std::string label = "win-";
    // Only hyphens are dropped; every other character of the UUID is kept in order after the
    // prefix.
    for (char c : new_uuid_v4())
        if (c != '-') label += c;
    return label;
}

Json open_new_window(CommandContext& context, const Args&) {
    WindowService* windows = context.services.windows;
    if (!windows)
        throw AppError::other(
            "Couldn't open a new window: Duzarer is running in your browser. Open its address in a new tab instead.");
    try {
        windows->open_page_window(new_window_label());
    } catch (const std::runtime_error& e) {
        // Only std::runtime_error is translated into an AppError here; exceptions of any other
        // type pass through unchanged.
        throw AppError::other(std::string("Couldn't open a new window: ") + e.what());
    }
    // On success the page receives a JSON null, as there is nothing else to report.
    return nullptr;
}

Json export_pdf(CommandContext& context, const Args& args) {
    WindowService* windows = context.services.windows;
    if (!windows)
        throw AppError::other(
            "PDF export works in the Duzarer window. In your browser, use Print and choose Save as PDF instead.");
    // The file name comes from the title the page supplies, with a pdf extension;
    // export_destination decides the folder and exact name.
    const auto destination = export_destination(args.text("title"), "pdf");
    // context.window is passed as the window label, so the window that issued the command is the
    // one that gets printed.
    const PrintOutcome outcome = windows->print_to_pdf(context.window, destination, kPdfExportLimit);
    switch (outcome.kind) {
        case PrintOutcome::Kind::Written:
            // The written path is returned as text so that the page can show where the file went.
            return destination.string();
        case PrintOutcome::Kind::Failed:
            throw AppError::other("PDF export failed: " + outcome.message);
        case PrintOutcome::Kind::TimedOut:
            // Breaking out rather than throwing here lets the final throw also cover any Kind
            // value that reaches it.
            break;
    }
    throw AppError::other("PDF export timed out.");
}

}  // namespace

void register_window_commands(CommandTable& table) {
    table.add({"open_new_window", Mode::Async, {}, open_new_window});
    // title is the only argument declared, and it is read as text by export_pdf; open_new_window
    // declares none.
    table.add({"export_pdf", Mode::Async, {{"title", ArgType::Text}}, export_pdf});
}

}  // namespace duzarer
