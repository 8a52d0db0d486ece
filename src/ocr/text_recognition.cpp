#include "ocr/text_recognition.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/app_error.h"

namespace duzarer {
namespace {

AppError ocr_failure(const std::string& reason) { return AppError::other("OCR failed: " + reason); }

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};

// Leptonica reports every unreadable input on stderr, where the user never looks; the
// caller gets our own sentence.
void quiet_leptonica() {
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

// Starting an engine loads the English model (tens of milliseconds), so each worker
// thread keeps its own for the calls that follow.
tesseract::TessBaseAPI& engine_of_this_thread() {
    thread_local std::unique_ptr<tesseract::TessBaseAPI> engine;
    if (!engine) {
        // The recogniser runs on the calling thread alone (the setting is per thread): its
        // OpenMP teams would spin on cores that other calls and the rest of the application
        // need, and on a busy machine a page took five times longer with them.
        omp_set_max_active_levels(0);
        auto fresh = std::make_unique<tesseract::TessBaseAPI>();
        // Tesseract's own diagnostics ("Estimating resolution…") are not the user's concern.
        fresh->SetVariable("debug_file", "/dev/null");
        if (fresh->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
            throw ocr_failure("the English recognition data is not installed.");
        // The whole-page analysis finds columns and blocks; the API's default would read
        // the image as one block and join lines across columns.
        fresh->SetPageSegMode(tesseract::PSM_AUTO);
        engine = std::move(fresh);
    }
    return *engine;
}

// The size a PNG header announces. Decoders refuse a zero size as a broken file, but
// to the user it is an empty picture, not an unreadable one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(std::string_view bytes) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return std::pair{word(16), word(20)};
}

PixPtr decode_image(std::string_view bytes) {
    quiet_leptonica();
    if (const auto size = png_size(bytes); size && (size->first == 0 || size->second == 0))
        throw ocr_failure("empty image.");
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
    l_int32 format = 0, width = 0, height = 0, bits = 0, samples = 0, colormap = 0;
    if (bytes.empty() ||
        pixReadHeaderMem(data, bytes.size(), &format, &width, &height, &bits, &samples, &colormap) != 0)
        throw ocr_failure("unreadable image.");
    if (width <= 0 || height <= 0) throw ocr_failure("empty image.");
    PixPtr pix(pixReadMem(data, bytes.size()));
    if (!pix) throw ocr_failure("unreadable image.");
    if (pixGetWidth(pix.get()) <= 0 || pixGetHeight(pix.get()) <= 0) throw ocr_failure("empty image.");
    return pix;
}

bool is_blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int height() const { return bottom - top; }
};

// Words on one line of the page, in reading order, and the box around them.
struct Segment {
    std::string text;
    Box box;

    void add(const std::string& words, const Box& more) {
        if (text.empty()) {
            box = more;
        } else {
            text += ' ';
            box = {std::min(box.left, more.left), std::min(box.top, more.top), std::max(box.right, more.right),
                   std::max(box.bottom, more.bottom)};
        }
        text += words;
    }
};

// Words further apart than three line heights are separate lines for the reader (table
// cells, short columns); nearer ones belong together even when the recogniser put them in
// different blocks (a column of list numbers beside the items).
constexpr int kSeparateGapInLineHeights = 3;

// The recogniser's text lines, split where words stand far apart.
std::vector<Segment> recognised_segments(tesseract::TessBaseAPI& engine) {
    std::vector<Segment> segments;
    const std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD)) return segments;
    Segment segment;
    int line_height = 0;
    const auto finish = [&] {
        if (!segment.text.empty()) segments.push_back(std::move(segment));
        segment = Segment{};
    };
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            finish();
            Box line;
            line_height = it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom)
                              ? line.height()
                              : 0;
        }
        const std::unique_ptr<char, TextDeleter> word(it->GetUTF8Text(tesseract::RIL_WORD));
        Box box;
        if (!word || is_blank(word.get()) ||
            !it->BoundingBox(tesseract::RIL_WORD, &box.left, &box.top, &box.right, &box.bottom))
            continue;
        if (!segment.text.empty() && box.left - segment.box.right > kSeparateGapInLineHeights * line_height) finish();
        segment.add(word.get(), box);
    } while (it->Next(tesseract::RIL_WORD));
    finish();
    return segments;
}

bool same_row(const Box& a, const Box& b) {
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return overlap * 2 >= std::min(a.height(), b.height());
}

// Joins segments that continue one another on the same row, left to right.
std::vector<Segment> join_rows(std::vector<Segment> segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.box.left < b.box.left; });
    std::vector<Segment> rows;
    for (auto& segment : segments) {
        const auto continued = std::find_if(rows.begin(), rows.end(), [&](const Segment& row) {
            const int gap = segment.box.left - row.box.right;
            const int height = std::max(row.box.height(), segment.box.height());
            return same_row(row.box, segment.box) && gap >= 0 && gap <= kSeparateGapInLineHeights * height;
        });
        if (continued != rows.end())
            continued->add(segment.text, segment.box);
        else
            rows.push_back(std::move(segment));
    }
    return rows;
}

std::vector<TextLine> collect_lines(tesseract::TessBaseAPI& engine) {
    std::vector<TextLine> lines;
    for (const auto& row : join_rows(recognised_segments(engine))) {
        lines.push_back({row.text, static_cast<float>(row.box.left), static_cast<float>(row.box.top),
                         static_cast<float>(row.box.right - row.box.left), static_cast<float>(row.box.height())});
    }
    return lines;
}

}  // namespace

std::vector<TextLine> recognise_text(std::string_view encoded_image) {
    const PixPtr pix = decode_image(encoded_image);
    tesseract::TessBaseAPI& engine = engine_of_this_thread();
    engine.SetImage(pix.get());
    // Rendered pages carry no resolution; 300 dpi is what Tesseract's models expect.
    if (pixGetXRes(pix.get()) <= 0) engine.SetSourceResolution(300);
    if (engine.Recognize(nullptr) != 0) {
        engine.Clear();
        throw ocr_failure("the recogniser couldn't read the image.");
    }

    std::vector<TextLine> lines = collect_lines(engine);
    engine.Clear();

    std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
        if (a.y != b.y) return a.y < b.y;
        return a.x < b.x;
    });
    return lines;
}

Json text_lines_json(const std::vector<TextLine>& lines) {
    Json out = Json::array();
    for (const auto& line : lines) {
        Json item = Json::object();
        item["text"] = line.text;
        item["x"] = line.x;
        item["y"] = line.y;
        item["width"] = line.width;
        item["height"] = line.height;
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace duzarer
