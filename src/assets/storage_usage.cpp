#include "assets/storage_usage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "assets/assets.h"
#include "core/parallel.h"
#include "core/unique_dir.h"

namespace duzarer {
namespace {

namespace fs = std::filesystem;

enum Category { kPages, kNotebooks, kImages, kMedia, kTrash, kOther };

// Stamping files is waiting on the kernel's directory cache more than computing: a few
// threads share that wait.
constexpr std::size_t kStampThreads = 4;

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
// skipped, and folders that can't be listed are passed over. A folder for which take_folder
// returns true has been measured by it and is not entered.
void walk_files(const fs::path& folder, const std::function<void(const fs::path&)>& visit,
                const std::function<bool(const fs::path&)>& take_folder = nullptr) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const auto type = type_of(*it);
        if (type == fs::file_type::directory) {
            if (!take_folder || !take_folder(it->path())) walk_files(it->path(), visit, take_folder);
        } else if (type == fs::file_type::regular) {
            visit(it->path());
        }
    }
}

// The names in a folder, each followed by a zero byte, as the system lists them.
struct FolderListing {
    UniqueDir dir;
    std::string names;
    std::vector<std::size_t> starts;
    std::vector<unsigned char> types;  // d_type: DT_REG, DT_DIR, or DT_UNKNOWN

    std::size_t size() const { return starts.size(); }
    const char* name(std::size_t i) const { return names.data() + starts[i]; }
};

std::optional<FolderListing> list_folder(const fs::path& folder) {
    FolderListing listing{open_dir(folder), {}, {}, {}};
    if (!listing.dir) return std::nullopt;
    while (const dirent* entry = ::readdir(listing.dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        listing.starts.push_back(listing.names.size());
        listing.names += name;
        listing.names += '\0';
        listing.types.push_back(entry->d_type);
    }
    return listing;
}

// The stamp of entry i, taken relative to the open folder (links not followed). An entry that
// is gone meanwhile, or can't be looked at, comes as a regular file of 0 bytes if it was one;
// false for others.
bool stamp_entry(const FolderListing& listing, std::size_t i, struct stat& info) {
    if (::fstatat(::dirfd(listing.dir.get()), listing.name(i), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (listing.types[i] != DT_REG) return false;
    info = {};
    info.st_mode = S_IFREG;
    return true;
}

// Calls visit(name, info) for each entry of folder. Returns false when it can't be listed.
template <typename Visit>
bool for_each_entry(const fs::path& folder, Visit&& visit) {
    const auto listing = list_folder(folder);
    if (!listing) return false;
    for (std::size_t i = 0; i < listing->size(); ++i) {
        struct stat info {};
        if (stamp_entry(*listing, i, info)) visit(std::string_view(listing->name(i)), info);
    }
    return true;
}

// A loose object folder of the page history: two hexadecimal digits, inside "objects".
bool is_object_folder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    return name.size() == 2 && std::isxdigit(static_cast<unsigned char>(name[0])) &&
           std::isxdigit(static_cast<unsigned char>(name[1])) && folder.parent_path().filename() == "objects";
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

// The notes folder itself holds the note files, tens of thousands of them: they are stamped on
// several threads, each run of names into a tally of its own.
void measure_notes_folder(const fs::path& notes_dir, const NotebookMembership& membership, StorageUsage& usage) {
    const auto listing = list_folder(notes_dir);
    if (!listing) return;
    constexpr std::size_t kRun = 2048;
    const std::size_t runs = (listing->size() + kRun - 1) / kRun;
    std::vector<StorageUsage> run_usage(runs);
    std::vector<std::vector<std::string>> run_folders(runs);
    for_each_index_in_parallel(runs, kStampThreads, [&](std::size_t run) {
        Tally tally(run_usage[run]);
        for (std::size_t i = run * kRun; i < std::min(listing->size(), (run + 1) * kRun); ++i) {
            struct stat info {};
            if (!stamp_entry(*listing, i, info)) continue;
            const std::string_view name = listing->name(i);
            if (S_ISDIR(info.st_mode)) {
                run_folders[run].emplace_back(name);
                continue;
            }
            if (!S_ISREG(info.st_mode)) continue;
            const auto bytes = static_cast<std::uint64_t>(info.st_size);
            // Tens of thousands of names: taken apart as texts, as std::filesystem would ("a.MD"
            // has the extension md and the stem a; ".md" has no extension).
            const std::size_t dot = name.rfind('.');
            const bool md = dot != std::string_view::npos && dot > 0 && name.size() - dot == 3 &&
                            (name[dot + 1] | 0x20) == 'm' && (name[dot + 2] | 0x20) == 'd';
            if (!md) {
                tally.add(kOther, bytes);
                continue;
            }
            const auto found = membership.find(name.substr(0, dot));
            if (found == membership.end())
                tally.add(kPages, bytes);
            else
                tally.add(kNotebooks, bytes, found->second ? 1 : 0);
        }
    });
    Tally tally(usage);
    for (std::size_t run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < usage.categories.size(); ++c)
            tally.add(static_cast<Category>(c), run_usage[run].categories[c].bytes, run_usage[run].categories[c].count);
        for (const std::string& name : run_folders[run]) {
            const bool assets = name == "assets";
            walk_files(notes_dir / name,
                       [&](const fs::path& file) { tally.add_file(assets ? asset_category(file) : kOther, file); });
        }
    }
}

// A bin item is a deleted asset file, or a deleted note; tombstones add bytes only.
bool is_bin_item(const fs::path& file) {
    const std::string ext = lower_extension(file);
    return file.parent_path().filename() == "assets" ? ext != "json" : ext == "md";
}

}  // namespace

std::uint64_t SettledFolderSizes::bytes_in(const fs::path& folder) {
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return 0;
    const Stamp stamp{info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec,
                      info.st_ctim.tv_nsec};
    {
        const std::lock_guard lock(mutex_);
        const auto kept = counted_.find(folder.string());
        if (kept != counted_.end() && kept->second.stamp == stamp) return kept->second.bytes;
    }
    std::uint64_t bytes = 0;
    for_each_entry(folder, [&](std::string_view, const struct stat& entry) {
        if (S_ISREG(entry.st_mode)) bytes += static_cast<std::uint64_t>(entry.st_size);
    });
    // A file added in the same tick of the file system's clock as the stamp leaves the stamp
    // as it was, so only a folder last changed well before the count can vouch for it.
    const bool settled = info.st_mtim.tv_sec < started.tv_sec - 1;
    const std::lock_guard lock(mutex_);
    if (settled)
        counted_[folder.string()] = {stamp, bytes};
    else
        counted_.erase(folder.string());
    return bytes;
}

StorageUsage measure_storage(const NotebookMembership& membership, const StorageLocations& where,
                             SettledFolderSizes& history_objects) {
    StorageUsage usage;
    measure_notes_folder(where.notes_dir, membership, usage);
    Tally tally(usage);
    walk_files(where.trash_dir,
               [&](const fs::path& file) { tally.add(kTrash, size_of(file), is_bin_item(file) ? 1 : 0); });
    walk_files(where.backgrounds_dir, [&](const fs::path& file) { tally.add_file(kOther, file); });
    tally.add_if_regular_file(kOther, where.settings_file);
    tally.add_if_regular_file(kOther, where.settings_file.parent_path() / "graph-layout.json");
    // The page history's repository beside the notes folder: one item, however many files.
    std::uint64_t history_bytes = 0;
    walk_files(
        where.settings_file.parent_path() / ".git", [&](const fs::path& file) { history_bytes += size_of(file); },
        [&](const fs::path& folder) {
            if (!is_object_folder(folder)) return false;
            history_bytes += history_objects.bytes_in(folder);
            return true;
        });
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
