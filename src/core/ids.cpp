#include "core/ids.h"

#include "core/app_error.h"

namespace duzarer {
namespace {

// C0 controls and DEL as single bytes; the C1 controls U+0080..U+009F are the UTF-8
// pairs C2 80..C2 9F.
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    return !has_control_character(name);
}

void check_id_for_file_name(std::string_view id) {
    if (!is_plain_file_name(id)) throw AppError::validation("Invalid note id.");
}

}  // namespace duzarer
