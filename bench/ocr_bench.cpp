// Text recognition of one scanned page: an A4 page rendered at 150 dpi (1240 × 1754
// pixels) with 40 lines of body text, as the PDF importer sends it. "Warm" reuses the
// engine the calling thread keeps; "Cold" pays for starting an engine on a fresh thread,
// as the first call on each worker does.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <thread>

#include "ocr/text_recognition.h"

namespace duzarer {
namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

const std::string& scanned_page() {
    static const std::string png = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1240, 1754);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Serif 22px");
        pango_layout_set_font_description(layout, font);
        for (int line = 0; line < 40; ++line) {
            const std::string text = "Line " + std::to_string(line + 1) +
                                     ": the quarterly figures were sent to the board on Tuesday morning.";
            pango_layout_set_text(layout, text.c_str(), -1);
            cairo_move_to(cr, 120, 120 + line * 38);
            pango_cairo_show_layout(cr, layout);
        }
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        std::string bytes;
        cairo_surface_write_to_png_stream(surface, append, &bytes);
        cairo_surface_destroy(surface);
        return bytes;
    }();
    return png;
}

void OcrScannedPageWarm(benchmark::State& state) {
    const std::string& page = scanned_page();
    std::size_t lines = recognise_text(page).size();  // starts this thread's engine
    for (auto _ : state) lines = recognise_text(page).size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(OcrScannedPageWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

void OcrScannedPageCold(benchmark::State& state) {
    const std::string& page = scanned_page();
    for (auto _ : state) std::thread([&] { benchmark::DoNotOptimize(recognise_text(page)); }).join();
}
BENCHMARK(OcrScannedPageCold)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace duzarer
