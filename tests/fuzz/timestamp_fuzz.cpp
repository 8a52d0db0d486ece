// normalize_timestamp: never a crash; a second pass changes nothing; a changed text is
// always the written UTC form.
#include "fuzz_check.h"
#include "notes/index.h"

using namespace duzarer;
using fuzz::require;

namespace {

// Checks the exact 20-character shape: '-' at positions 4 and 7, 'T' at 10, ':' at 13 and 16, 'Z'
// at 19, and a digit at every other position; digits are not range-checked, so
// "9999-99-99T99:99:99Z" also passes.
bool is_written_form(const std::string& t) {
    if (t.size() != 20) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        const bool ok = i == 4 || i == 7     ? c == '-'
                        : i == 10            ? c == 'T'
                        : i == 13 || i == 16 ? c == ':'
                        : i == 19            ? c == 'Z'
                                             : c >= '0' && c <= '9';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));
    const std::string once = normalize_timestamp(text);
    require(normalize_timestamp(once) == once, "normalising twice gives what normalising once gives");
    // Only a result that differs from its input is held to the written form; an input returned as
    // it is may have any shape.
    if (once != text) require(is_written_form(once), "a normalised time has the form YYYY-MM-DDTHH:MM:SSZ");
    return 0;
}
