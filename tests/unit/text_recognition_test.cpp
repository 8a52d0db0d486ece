/*
 * Tests text recognition by drawing known text into PNG images, passing the bytes to
 * recognise_text, and checking the lines it returns, their order and their pixel boxes. render_png
 * uses cairo and Pango to build each page. png_crc and big_endian let zero_width_png hand-assemble
 * a header that no encoder would write. failure_text turns a thrown AppError into its message, so
 * the refusal cases can be compared as strings. The ordering tests place labels in one or two
 * columns and expect the output in reading order by position.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "ocr/text_recognition.h"

namespace duzarer::testing {
namespace {

struct Label {
    const char* text;
    int x;
    int y;
};

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Black text on white, as a scanned page looks, encoded as PNG.
std::string render_png(int width, int height, const std::vector<Label>& labels) {
    // The RGB24 surface starts out filled by a white paint, and then each label is drawn in black
    // with the same 20px layout, its top-left corner placed at the label's (x, y).
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 20px");
    pango_layout_set_font_description(layout, font);
    for (const auto& label : labels) {
        pango_layout_set_text(layout, label.text, -1);
        cairo_move_to(cr, label.x, label.y);
        pango_cairo_show_layout(cr, layout);
    }
    // The font, the layout and the context are released before encoding, and the surface is
    // destroyed only after its bytes have been streamed into png.
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, append_to_string, &png);
    cairo_surface_destroy(surface);
    return png;
}

// Computes the bitwise CRC-32 that each PNG chunk carries over its type and data. The mask 0u -
// (crc & 1u) is all ones only when the low bit is set, so the polynomial is XORed in without a
// branch.
std::uint32_t png_crc(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// Gives the four bytes of value, most significant first, which is how PNG stores chunk lengths,
// sizes and checksums.
std::string big_endian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A PNG whose header announces 0 × 10 pixels; no encoder writes one, so it is built by hand.
std::string zero_width_png() {
    const std::string ihdr = "IHDR" + big_endian(0) + big_endian(10) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string iend = "IEND";
    // Each chunk is laid out as length, then type and data, then the CRC over type and data. IEND
    // carries no data, so its length is 0.
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + ihdr + big_endian(png_crc(ihdr)) + big_endian(0) +
           iend + big_endian(png_crc(iend));
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
}

// Returns the AppError message, or "no failure" when recognition succeeds. Any other exception
// escapes and fails the test.
std::string failure_text(const std::string& bytes) {
    try {
        recognise_text(bytes);
    } catch (const AppError& e) {
        return e.text();
    }
    return "no failure";
}

TEST(TextRecognition, ReadsLinesTopToBottomWithTheirBoxesInPixels) {
    const auto lines = recognise_text(render_png(
        700, 260,
        {{"The quick brown fox", 30, 30}, {"jumps over the lazy dog", 30, 110}, {"Duzarer reads pages", 30, 190}}));
    // Text is compared before the size assertion so a mismatch prints all the recognised lines.
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"The quick brown fox", "jumps over the lazy dog", "Duzarer reads pages"}));
    ASSERT_EQ(lines.size(), 3u);
    // The first line's glyphs start near (30, 30) and are about one text size high.
    EXPECT_NEAR(lines[0].x, 32, 6);
    EXPECT_NEAR(lines[0].y, 34, 8);
    EXPECT_GT(lines[0].width, 150);
    EXPECT_NEAR(lines[0].height, 20, 8);
    // The labels are 80 pixels apart, so each line must sit more than 50 pixels below the one
    // before it.
    EXPECT_GT(lines[1].y, lines[0].y + 50);
    EXPECT_GT(lines[2].y, lines[1].y + 50);

    // Checks both the names and the order of the keys in each JSON record.
    const Json json = text_lines_json(lines);
    ASSERT_EQ(json.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"text", "x", "y", "width", "height"}));
}

TEST(TextRecognition, TwoColumnsComeOutRowByRowLeftToRight) {
    // The recogniser reads each column as its own block; the result is ordered by
    // position, so the rows interleave.
    const auto lines = recognise_text(render_png(1100, 300,
                                                 {{"Left side first", 30, 30},
                                                  {"Right side first", 640, 30},
                                                  {"Left side second", 30, 110},
                                                  {"Right side second", 640, 110},
                                                  {"Left side third", 30, 190},
                                                  {"Right side third", 640, 190}}));
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"Left side first", "Right side first", "Left side second",
                                                      "Right side second", "Left side third", "Right side third"}));
}

TEST(TextRecognition, LongColumnsReadAsBlocksStillComeOutByPosition) {
    std::vector<std::string> names;
    std::vector<Label> labels;
    // All names are built before any label takes a c_str pointer, because pushing more strings
    // afterwards could reallocate the vector and leave those pointers dangling.
    for (int row = 0; row < 8; ++row) {
        names.push_back("Left side line " + std::to_string(row + 1) + " text");
        names.push_back("Right side line " + std::to_string(row + 1) + " text");
    }
    // Even i goes to the left column and odd i to the right, with rows 40px apart. For example i =
    // 5 gives x = 640 and y = 30 + 2*40 = 110, so the expected order is exactly names.
    for (int i = 0; i < 16; ++i) labels.push_back({names[i].c_str(), i % 2 ? 640 : 30, 30 + (i / 2) * 40});
    EXPECT_EQ(texts(recognise_text(render_png(1100, 380, labels))), names);
}

TEST(TextRecognition, ListNumbersReadAsAColumnOfTheirOwnStayWithTheirItems) {
    std::vector<std::string> items;
    std::vector<Label> labels;
    for (int row = 0; row < 10; ++row)
        items.push_back("Step " + std::to_string(row + 1) + ": the figures were sent to the board on Tuesday.");
    for (int row = 0; row < 10; ++row) labels.push_back({items[row].c_str(), 40, 30 + row * 38});
    EXPECT_EQ(texts(recognise_text(render_png(900, 440, labels))), items);
}

// A blank page is not an error; it yields an empty list.
TEST(TextRecognition, AnImageWithoutTextGivesNoLines) { EXPECT_TRUE(recognise_text(render_png(400, 300, {})).empty()); }

TEST(TextRecognition, RefusesWhatIsNotAnImage) {
    EXPECT_EQ(failure_text("These are the bytes of a text file, not of a picture.\n"), "OCR failed: unreadable image.");
    EXPECT_EQ(failure_text(""), "OCR failed: unreadable image.");
    // A PNG cut off after its header cannot be decoded.
    EXPECT_EQ(failure_text(render_png(200, 100, {}).substr(0, 40)), "OCR failed: unreadable image.");
    // A header that decodes but declares no pixels gets its own message, different from the
    // unreadable one.
    EXPECT_EQ(failure_text(zero_width_png()), "OCR failed: empty image.");
}

}  // namespace
}  // namespace duzarer::testing
