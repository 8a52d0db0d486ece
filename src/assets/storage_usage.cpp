#include "assets/storage_usage.h"

#include <functional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "assets/assets.h"

namespace duzarer {
namespace {

namespace fs = std::filesystem;

enum Category { kPages, kNotebooks, kImages, kMedia, kTrash, kOther };

std::uint64_t size_of(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

fs::file_type type_of(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.symlink_status(ec).type();
}

// Calls visit for every regular file below folder; links and other special entries are
// skipped, and folders that can't be listed are passed over.
void walk_files(const fs::path& folder, const std::function<void(const fs::path&)>& visit) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const auto type = type_of(*it);
        if (type == fs::file_type::directory)
            walk_files(it->path(), visit);
        else if (type == fs::file_type::regular)
            visit(it->path());
    }
}

class Tally {
public:
    explicit Tally(StorageUsage& usage) : usage_(usage) {}
    void add(Category category, std::uint64_t bytes, std::uint64_t count = 1) {
        usage_.categories[category].bytes += bytes;
        usage_.categories[category].count += count;
    }
    void add_file(Category category, const fs::path& file) { add(category, size_of(file)); }
    void add_if_regular_file(Category category, const fs::path& file) {
        std::error_code ec;
        if (fs::symlink_status(file, ec).type() == fs::file_type::regular) add_file(category, file);
    }

private:
    StorageUsage& usage_;
};

Category asset_category(const fs::path& file) {
    const std::string ext = lower_extension(file);
    if (is_image_extension(ext)) return kImages;
    if (is_media_extension(ext)) return kMedia;
    return kOther;
}

// Note id -> true for a notebook, false for a page inside a notebook.
std::unordered_map<std::string, bool> notebook_membership(const std::vector<NoteSummary>& notes) {
    std::unordered_set<std::string> notebooks;
    for (const auto& note : notes)
        if (note.kind == "folder") notebooks.insert(note.id);
    std::unordered_map<std::string, bool> membership;
    for (const auto& note : notes) {
        if (note.kind == "folder")
            membership[note.id] = true;
        else if (notebooks.contains(note.folder))
            membership.emplace(note.id, false);
    }
    return membership;
}

void measure_notes_folder(const fs::path& notes_dir, const std::unordered_map<std::string, bool>& membership,
                          Tally& tally) {
    std::error_code ec;
    fs::directory_iterator it(notes_dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const auto& path = it->path();
        const auto type = type_of(*it);
        if (type == fs::file_type::directory) {
            const bool assets = path.filename() == "assets";
            walk_files(path,
                       [&](const fs::path& file) { tally.add_file(assets ? asset_category(file) : kOther, file); });
        } else if (type == fs::file_type::regular) {
            if (lower_extension(path) != "md") {
                tally.add_file(kOther, path);
                continue;
            }
            const auto found = membership.find(path.stem().string());
            if (found == membership.end())
                tally.add_file(kPages, path);
            else
                tally.add(kNotebooks, size_of(path), found->second ? 1 : 0);
        }
    }
}

// A bin item is a deleted asset file, or a deleted note; tombstones add bytes only.
bool is_bin_item(const fs::path& file) {
    const std::string ext = lower_extension(file);
    return file.parent_path().filename() == "assets" ? ext != "json" : ext == "md";
}

}  // namespace

StorageUsage measure_storage(const std::vector<NoteSummary>& notes, const StorageLocations& where) {
    StorageUsage usage;
    Tally tally(usage);
    measure_notes_folder(where.notes_dir, notebook_membership(notes), tally);
    walk_files(where.trash_dir,
               [&](const fs::path& file) { tally.add(kTrash, size_of(file), is_bin_item(file) ? 1 : 0); });
    walk_files(where.backgrounds_dir, [&](const fs::path& file) { tally.add_file(kOther, file); });
    tally.add_if_regular_file(kOther, where.settings_file);
    tally.add_if_regular_file(kOther, where.settings_file.parent_path() / "graph-layout.json");
    // The page history's repository beside the notes folder: one item, however many files.
    std::uint64_t history_bytes = 0;
    walk_files(where.settings_file.parent_path() / ".git",
               [&](const fs::path& file) { history_bytes += size_of(file); });
    if (history_bytes > 0) tally.add(kOther, history_bytes);
    for (const char* name : {"index.sqlite", "index.sqlite-wal", "index.sqlite-shm"})
        tally.add_if_regular_file(kOther, where.app_data_dir / name);

    const auto parent = where.notes_dir.parent_path();
    usage.path = (parent.empty() ? where.notes_dir : parent).string();
    for (const auto& category : usage.categories) usage.total += category.bytes;
    return usage;
}

Json storage_usage_to_json(const StorageUsage& usage) {
    Json categories = Json::array();
    for (const auto& c : usage.categories)
        categories.push_back(Json{{"id", c.id}, {"bytes", c.bytes}, {"count", c.count}});
    Json j = Json::object();
    j["total"] = usage.total;
    j["path"] = usage.path;
    j["categories"] = std::move(categories);
    return j;
}

}  // namespace duzarer
