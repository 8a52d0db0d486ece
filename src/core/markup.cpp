/*
 * Replaces each '&', '<' and '>' with its entity in one pass and copies every other byte
 * unchanged, so multi-byte UTF-8 passes through as it is.
 */
#include "core/markup.h"

namespace duzarer {

std::string escape_markup_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace duzarer
