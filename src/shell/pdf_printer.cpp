#include "shell/pdf_printer.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace duzarer {
namespace {

constexpr double kMarginPoints = 36.0;
constexpr const char* kWriteFailed = "The print system couldn't write the PDF file.";

// The print-to-file printer. Its name is translated, so it is found by what it is: the
// virtual printer that takes PDF. Enumerating printers runs a nested main loop, so the
// name is looked up once per process.
std::optional<std::string> file_printer_name() {
    static std::optional<std::string> name;
    static bool looked = false;
    if (looked) return name;
    looked = true;
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer found) -> gboolean {
            if (!gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
            *static_cast<std::optional<std::string>*>(found) = gtk_printer_get_name(printer);
            return TRUE;  // stop here
        },
        &name, nullptr, TRUE);
    return name;
}

// Lives as long as the print operation and reports its end exactly once.
struct PrintWatch {
    std::filesystem::path destination;
    std::shared_ptr<PrintReport> report;
    bool reported = false;

    void finish(PrintOutcome outcome) {
        if (reported) return;
        reported = true;
        report->report(std::move(outcome));
    }
    ~PrintWatch() {
        // Released without a word: the waiting command treats it as a time-out.
        finish({PrintOutcome::Kind::TimedOut, {}});
    }
};

void on_print_failed(WebKitPrintOperation*, GError*, gpointer data) {
    static_cast<PrintWatch*>(data)->finish({PrintOutcome::Kind::Failed, kWriteFailed});
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* watch = static_cast<PrintWatch*>(data);
    std::error_code ec;
    // "finished" also follows a failure, and a print system that wrote nothing is no success.
    const bool written = std::filesystem::file_size(watch->destination, ec) > 0 && !ec;
    watch->finish(written ? PrintOutcome{PrintOutcome::Kind::Written, {}}
                          : PrintOutcome{PrintOutcome::Kind::Failed, kWriteFailed});
    g_object_unref(operation);  // the reference taken when printing started
}

}  // namespace

void PrintReport::report(PrintOutcome outcome) {
    {
        std::lock_guard guard(mutex_);
        if (outcome_) return;
        outcome_ = std::move(outcome);
    }
    reported_.notify_all();
}

PrintOutcome PrintReport::wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!reported_.wait_for(lock, limit, [this] { return outcome_.has_value(); })) return {};
    return *outcome_;
}

void start_pdf_print(WebKitWebView* view, const std::filesystem::path& destination,
                     std::shared_ptr<PrintReport> report) {
    const auto printer = file_printer_name();
    if (!printer) {
        report->report({PrintOutcome::Kind::Failed, "PDF export needs GTK's print-to-file printer."});
        return;
    }
    gchar* uri = g_filename_to_uri(destination.c_str(), nullptr, nullptr);
    if (!uri) {
        report->report({PrintOutcome::Kind::Failed, kWriteFailed});
        return;
    }

    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, printer->c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);

    // The paper size is the default one of the user's locale.
    GtkPageSetup* page = gtk_page_setup_new();
    gtk_page_setup_set_top_margin(page, kMarginPoints, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(page, kMarginPoints, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(page, kMarginPoints, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(page, kMarginPoints, GTK_UNIT_POINTS);

    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, page);
    g_object_unref(settings);
    g_object_unref(page);

    // The operation owns the watch from here; its data destructor deletes it.
    auto* watch = std::make_unique<PrintWatch>(destination, std::move(report)).release();
    g_object_set_data_full(G_OBJECT(operation), "duzarer-print-watch", watch,
                           [](gpointer data) { delete static_cast<PrintWatch*>(data); });
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), watch);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), watch);
    // Our reference keeps the operation alive until "finished".
    webkit_print_operation_print(operation);
}

}  // namespace duzarer
