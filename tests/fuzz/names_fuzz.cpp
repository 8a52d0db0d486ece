// The id and path checks: whatever they accept stays inside its folder once joined to it,
// and the name cleaners keep only what they promise.
#include <filesystem>

#include "assets/assets.h"
#include "core/app_error.h"
#include "core/ids.h"
#include "fuzz_check.h"
#include "notes/note_format.h"
#include "trash/trash.h"

using namespace duzarer;
using fuzz::require;
namespace fs = std::filesystem;

namespace {

// Checks here compare paths lexically only; nothing under this folder is touched.
const fs::path kBase = "/data/notes";

// Joined to kBase, the path names an entry below kBase, not kBase itself or anything
// outside it, with no component the system would read differently.
bool stays_below(const fs::path& joined) {
    const std::string text = joined.native();
    // A NUL byte would cut the path short at the system call.
    if (text.find('\0') != std::string::npos) return false;
    const fs::path normal = joined.lexically_normal();
    const auto rel = normal.lexically_relative(kBase);
    // rel is empty for a path outside kBase, and it starts with "." for kBase itself or ".." for a
    // path that climbs out. Requiring normal == joined refuses any "." or ".." component or
    // doubled separator: "/data/notes/a/../b" normalises to "/data/notes/b", which differs, so it
    // fails.
    return !rel.empty() && *rel.begin() != ".." && *rel.begin() != "." && normal == joined;
}

// Below or at folder, once "." and ".." are resolved.
bool inside(const fs::path& path, const fs::path& folder) {
    // Unlike stays_below, the folder itself and non-normal spellings pass here.
    const auto rel = path.lexically_normal().lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

template <typename Call>
bool accepted(Call call) {
    try {
        call();
        return true;
    } catch (const AppError& e) {
        // Any AppError of another kind breaks a property. Other exception types propagate out of
        // the fuzz target and are recorded as crashes.
        require(e.kind() == ErrorKind::Validation, "a refused name is a validation error");
        return false;
    }
}

bool only(std::string_view text, bool (*allowed)(char)) {
    for (const char c : text)
        if (!allowed(c)) return false;
    return true;
}
bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool name_char(char c) { return alnum(c) || c == '_' || c == '-'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));

    const bool plain = is_plain_file_name(text);
    // check_id_for_file_name must refuse exactly what is_plain_file_name refuses.
    require(plain == accepted([&] { check_id_for_file_name(text); }), "the id check follows is_plain_file_name");
    if (plain) {
        const fs::path file = note_file_path(kBase, text);
        require(stays_below(file) && file.parent_path() == kBase, "a note id names a file directly in the folder");
    }
    if (accepted([&] { validate_trash_id(text); })) {
        require(plain, "a bin id is a plain file name");
        // The bin stores each entry as id + ".json", so the joined name must stay below kBase.
        require(stays_below(kBase / (text + ".json")), "a bin id stays in the bin");
    }
    std::string asset;
    if (accepted([&] { asset = validate_asset_path(text); })) {
        require(asset.starts_with("assets/"), "an asset path begins with assets/");
        const fs::path joined = kBase / asset;
        require(inside(joined, kBase / "assets"), "an asset path stays in assets");
    }
    std::string signature;
    if (accepted([&] { signature = signature_reference(text); })) {
        require(signature == "assets/signatures/" + text, "a signature is named as given");
        require(inside(kBase / signature, kBase / "assets/signatures"), "a signature stays in its folder");
    }

    // The cleaners run on every input with no exception expected. The extension must come out
    // non-empty even for an empty input.
    const std::string subdir = clean_asset_subdir(text);
    require(subdir.size() <= 32 && only(subdir, name_char), "a cleaned sub-folder keeps 32 name characters at most");
    const std::string ext = clean_asset_extension(text);
    require(!ext.empty() && ext.size() <= 8 && only(ext, lower_alnum), "a cleaned extension is 1 to 8 lower-case");
    const std::string name = clean_asset_name(text);
    require(name.size() <= 64 && only(name, name_char), "a cleaned name keeps 64 name characters at most");
    return 0;
}
