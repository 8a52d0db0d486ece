#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "shell/window_service.h"

typedef struct _WebKitWebView WebKitWebView;

namespace duzarer {

// The one outcome of a print job, reported by the main thread and awaited elsewhere.
// Only the first report counts: the print operation announces "finished" after "failed".
class PrintReport {
public:
    void report(PrintOutcome outcome);
    // The reported outcome, or TimedOut when nothing came within limit.
    PrintOutcome wait(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable reported_;
    std::optional<PrintOutcome> outcome_;
};

// Main thread. Prints the page in view to a PDF file at destination through GTK's
// print-to-file printer, with no dialog and margins of 36 points; the outcome goes to
// report when the print operation ends.
void start_pdf_print(WebKitWebView* view, const std::filesystem::path& destination,
                     std::shared_ptr<PrintReport> report);

}  // namespace duzarer
