#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace duzarer {

// One recognised line of text, its box in pixels from the image's top-left corner.
struct TextLine {
    std::string text;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Recognises the English text in an encoded image (any format Leptonica reads: PNG,
// JPEG, TIFF, BMP, GIF, WebP, PNM). Lines whose text is blank are dropped; the rest
// come top to bottom, and left to right on the same top edge. Throws AppError with
// "OCR failed: …". Each calling thread keeps one recognition engine for later calls.
std::vector<TextLine> recognise_text(std::string_view encoded_image);

Json text_lines_json(const std::vector<TextLine>& lines);

}  // namespace duzarer
