// Measures the index over generated corpora of 10,000 and 100,000 notes, each figure beside a
// floor measured in the same run and the machine's load at that moment:
//   - the full rebuild, beside a plain-SQLite floor that reads each file, picks the header
//     fields with a line scanner and the links with a substring search, and inserts the same
//     rows into a fresh database file;
//   - the start-up scan when nothing changed and when 1% changed, beside a floor that lists
//     the folder, stats every file and reads the kept stamps;
//   - both again with a cold page cache (dropped between runs; needs root);
//   - listing and search (100,000 only), and full-text search of page text: median and 95th
//     percentile over common, rare and prefix queries;
//   - the full-text table's share of the rebuild (the floor with and without its inserts) and
//     of the index file;
//   - a burst of 10,000 note files rewritten by another program while the watcher runs: the
//     time until the index is right again;
//   - a real `duzarer serve`: time to ready, warm and cold, and over HTTP (reply written and
//     received) the link graph, backlinks and storage report, each beside its floor, and the
//     server's memory after many calls.
// Usage: duzarer_index_bench [--sizes 10000,100000] [--dir PATH] [--runs N] [--only text] [--existing]
// (--only text: the rebuild, the index's size, the full-text search and the burst alone;
// --existing: listing, search and the server alone, over the corpora and indexes an earlier
// run left in --dir)

#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/app_error.h"
#include "core/app_state.h"
#include "core/files.h"
#include "core/json.h"
#include "core/unicode.h"
#include "index_corpus.h"
#include "notes/index.h"
#include "notes/note.h"
#include "notes/note_format.h"
#include "notes/query.h"
#include "notes/text_search.h"
#include "watch/notes_watcher.h"
#include "watch/outside_changes.h"

extern char** environ;

namespace duzarer::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The processor time of the whole process (all its threads), which other work on the
// machine disturbs much less than the wall-clock time.
double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// The processor time of the last time_once.
double last_cpu = 0;

template <typename Fn>
double time_once(Fn&& fn) {
    const auto start = Clock::now();
    const double cpu_start = process_cpu_seconds();
    fn();
    last_cpu = process_cpu_seconds() - cpu_start;
    return seconds_since(start);
}

template <typename Fn>
double median_time(int runs, Fn&& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(time_once(fn));
    return median(times);
}

// Wall-clock and processor times of interleaved runs.
struct Timings {
    std::vector<double> wall, cpu;
    template <typename Fn>
    void add(Fn&& fn) {
        wall.push_back(time_once(fn));
        cpu.push_back(last_cpu);
    }
};

// The load average over the last minute, printed with every figure: other work on the
// machine slows everything down.
std::string load() {
    double averages[1] = {0};
    getloadavg(averages, 1);
    char text[32];
    std::snprintf(text, sizeof text, "load %.1f", averages[0]);
    return text;
}

// Empties the page cache, so that the next reads come from the disk. Needs root.
bool drop_caches() {
    ::sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    if (!control) return false;
    control << "3\n";
    control.flush();
    return static_cast<bool>(control);
}

void print_ratio(const char* label, std::size_t size, const Timings& ours, const Timings& floor, const char* target) {
    const double wall = median(ours.wall), floor_wall = median(floor.wall);
    std::printf("%-38s %6zu: %7.3f s (cpu %6.3f s)   floor %7.3f s (cpu %6.3f s)   ratio %5.2f   [%s]%s%s\n", label,
                size, wall, median(ours.cpu), floor_wall, median(floor.cpu), floor_wall > 0 ? wall / floor_wall : 0.0,
                load().c_str(), *target ? "   target " : "", target);
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// ---- The plain-SQLite floor of a full rebuild

// A header field picked by a line scanner: no YAML, no escapes, no validation.
struct PlainNote {
    std::string id, title, subject, kind, folder, language = "en", font = "Inter", created_at, updated_at;
    std::string favorite, pinned, position;
    std::vector<std::string> tags;
    std::vector<std::string> links, attachments;
};

std::string_view unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"')) return v.substr(1, v.size() - 2);
    return v;
}

// Runs after `from` up to white space or one of stops.
std::vector<std::string> runs_after(std::string_view body, std::string_view marker, std::size_t keep,
                                    std::string_view stops) {
    std::vector<std::string> out;
    for (const char* hit = static_cast<const char*>(::memmem(body.data(), body.size(), marker.data(), marker.size()));
         hit;) {
        const std::size_t start = static_cast<std::size_t>(hit - body.data()) + marker.size() - keep;
        std::size_t end = start;
        while (end < body.size() && !std::isspace(static_cast<unsigned char>(body[end])) &&
               stops.find(body[end]) == std::string_view::npos)
            ++end;
        if (end > start + keep) {
            std::string run(body.substr(start, end - start));
            if (std::find(out.begin(), out.end(), run) == out.end()) out.push_back(std::move(run));
        }
        const std::size_t next = start + keep + 1;
        if (next >= body.size()) break;
        hit = static_cast<const char*>(::memmem(body.data() + next, body.size() - next, marker.data(), marker.size()));
    }
    return out;
}

bool scan_note(std::string_view text, PlainNote& note) {
    if (!text.starts_with("---\n")) return false;
    std::size_t pos = 4;
    bool in_tags = false;
    for (;;) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line == "---") break;
        if (in_tags && line.starts_with("- ")) {
            note.tags.emplace_back(unquoted(line.substr(2)));
            continue;
        }
        in_tags = false;
        const std::size_t colon = line.find(": ");
        const std::string_view key = line.substr(0, colon == std::string_view::npos ? line.size() - 1 : colon);
        const std::string value(colon == std::string_view::npos ? std::string_view()
                                                                : unquoted(line.substr(colon + 2)));
        if (key == "id")
            note.id = value;
        else if (key == "title")
            note.title = value;
        else if (key == "subject")
            note.subject = value;
        else if (key == "tags")
            in_tags = value.empty();
        else if (key == "kind")
            note.kind = value;
        else if (key == "folder")
            note.folder = value;
        else if (key == "language")
            note.language = value;
        else if (key == "font")
            note.font = value;
        else if (key == "favorite")
            note.favorite = value;
        else if (key == "pinned")
            note.pinned = value;
        else if (key == "position")
            note.position = value;
        else if (key == "createdAt")
            note.created_at = value;
        else if (key == "updatedAt")
            note.updated_at = value;
    }
    const std::string_view body = text.substr(pos);
    note.links = runs_after(body, "duzarer://", 0, "\"')<>]");
    note.attachments = runs_after(body, "](assets/", 7, "\")");
    for (auto& more : runs_after(body, "src=\"assets/", 7, "\")"))
        if (std::find(note.attachments.begin(), note.attachments.end(), more) == note.attachments.end())
            note.attachments.push_back(std::move(more));
    return !note.id.empty();
}

class PlainDatabase {
public:
    explicit PlainDatabase(const fs::path& path) {
        check(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr),
              db_);
    }
    ~PlainDatabase() {
        for (auto* s : statements_) sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), db_);
        statements_.push_back(s);
        return s;
    }
    void bind(sqlite3_stmt* s, int i, std::string_view text) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    void run(sqlite3_stmt* s) {
        check(sqlite3_step(s), db_);
        sqlite3_reset(s);
    }
    // Reads every column of every row; returns the number of rows.
    std::size_t select(const std::string& sql, const std::vector<std::string>& params = {}) {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), db_);
        for (std::size_t i = 0; i < params.size(); ++i) bind(s, static_cast<int>(i + 1), params[i]);
        std::size_t rows = 0, bytes = 0;
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                sqlite3_column_text(s, c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
            }
        }
        sqlite3_finalize(s);
        return rows + (bytes == 0);
    }
    sqlite3* handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// Reads every note file on one thread and inserts the rows the index keeps (notes, tags,
// links, attachments, file stamps, search rows) into a fresh file, secondary indexes made at
// the end. Returns the number of notes.
std::size_t floor_rebuild(const fs::path& notes_dir, const fs::path& db_path, bool with_text = true) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db_path.string() + suffix);
    PlainDatabase db(db_path);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec(R"(CREATE TABLE notes (id TEXT PRIMARY KEY, path TEXT NOT NULL, title TEXT NOT NULL,
        title_lower TEXT NOT NULL, subject TEXT NOT NULL, subject_lower TEXT NOT NULL, tags_json TEXT NOT NULL,
        language TEXT NOT NULL, font TEXT NOT NULL, favorite INTEGER NOT NULL, pinned INTEGER NOT NULL,
        position INTEGER NOT NULL, kind TEXT NOT NULL, folder TEXT NOT NULL, created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL);
        CREATE TABLE note_tags (note_id TEXT NOT NULL, tag TEXT NOT NULL, tag_lower TEXT NOT NULL);
        CREATE TABLE note_refs (note_id TEXT PRIMARY KEY, links TEXT NOT NULL, attachments TEXT NOT NULL) WITHOUT ROWID;
        CREATE TABLE note_links (target TEXT NOT NULL, note_id TEXT NOT NULL, PRIMARY KEY (target, note_id)) WITHOUT ROWID;
        CREATE TABLE note_files (name BLOB PRIMARY KEY, size INTEGER, modified_ns INTEGER, changed_ns INTEGER,
        inode INTEGER, checked_ns INTEGER, note_id TEXT, problem TEXT) WITHOUT ROWID;
        ATTACH DATABASE ':memory:' AS search;
        CREATE TABLE search.note_search (note_id TEXT PRIMARY KEY, title_text TEXT NOT NULL,
        subject_text TEXT NOT NULL, tag_texts BLOB NOT NULL) WITHOUT ROWID;)");
    // The full-text rows take the title and the body as it stands (no reduction to words).
    if (with_text)
        db.exec("CREATE VIRTUAL TABLE note_text USING fts5(title, body, tokenize = 'unicode61 remove_diacritics 2')");
    db.exec("BEGIN");
    auto* note_row = db.prepare(
        "INSERT OR REPLACE INTO notes VALUES (?1, ?2, ?3, ?3, ?4, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    auto* tag_row = db.prepare("INSERT INTO note_tags VALUES (?1, ?2, ?2)");
    auto* refs_row = db.prepare("INSERT OR REPLACE INTO note_refs VALUES (?1, ?2, ?3)");
    auto* link_row = db.prepare("INSERT OR IGNORE INTO note_links VALUES (?1, ?2)");
    auto* file_row = db.prepare("INSERT OR REPLACE INTO note_files VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL)");
    auto* search_row = db.prepare("INSERT OR REPLACE INTO search.note_search VALUES (?1, ?2, ?3, ?4)");
    auto* text_row = with_text ? db.prepare("INSERT INTO note_text (rowid, title, body) VALUES (?1, ?2, ?3)") : nullptr;
    std::size_t count = 0;
    std::string text;
    DIR* dir = ::opendir(notes_dir.c_str());
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(".md") || entry->d_type != DT_REG) continue;
        const std::string path = (notes_dir / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        text.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t got = ::read(fd, text.data(), text.size());
        ::close(fd);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        PlainNote note;
        if (!scan_note(text, note)) continue;
        std::string tags_json = "[";
        std::string joined_tags;
        for (const auto& t : note.tags) {
            tags_json += (tags_json.size() > 1 ? ",\"" : "\"") + t + "\"";
            joined_tags += (joined_tags.empty() ? "" : "\xFF") + t;
        }
        tags_json += "]";
        db.bind(note_row, 1, note.id);
        db.bind(note_row, 2, path);
        db.bind(note_row, 3, note.title);
        db.bind(note_row, 4, note.subject);
        db.bind(note_row, 5, tags_json);
        db.bind(note_row, 6, note.language);
        db.bind(note_row, 7, note.font);
        sqlite3_bind_int64(note_row, 8, note.favorite == "true");
        sqlite3_bind_int64(note_row, 9, note.pinned == "true");
        sqlite3_bind_int64(note_row, 10, note.position.empty() ? 0 : std::atoll(note.position.c_str()));
        db.bind(note_row, 11, note.kind);
        db.bind(note_row, 12, note.folder);
        db.bind(note_row, 13, note.created_at);
        db.bind(note_row, 14, note.updated_at);
        db.run(note_row);
        if (text_row) {
            const std::size_t header_end = text.find("\n---\n", 3);
            const std::string body = header_end == std::string::npos ? std::string() : text.substr(header_end + 5);
            sqlite3_bind_int64(text_row, 1, sqlite3_last_insert_rowid(db.handle()));
            db.bind(text_row, 2, note.title);
            db.bind(text_row, 3, body);
            db.run(text_row);
        }
        for (const auto& t : note.tags) {
            db.bind(tag_row, 1, note.id);
            db.bind(tag_row, 2, t);
            db.run(tag_row);
        }
        if (!note.links.empty() || !note.attachments.empty()) {
            std::string links, attachments;
            for (const auto& l : note.links) links += (links.empty() ? "" : "\n") + l;
            for (const auto& a : note.attachments) attachments += (attachments.empty() ? "" : "\n") + a;
            db.bind(refs_row, 1, note.id);
            db.bind(refs_row, 2, links);
            db.bind(refs_row, 3, attachments);
            db.run(refs_row);
            for (const auto& l : note.links) {
                db.bind(link_row, 1, l);
                db.bind(link_row, 2, note.id);
                db.run(link_row);
            }
        }
        sqlite3_bind_blob(file_row, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(file_row, 2, info.st_size);
        sqlite3_bind_int64(file_row, 3, info.st_mtim.tv_sec);
        sqlite3_bind_int64(file_row, 4, info.st_ctim.tv_sec);
        sqlite3_bind_int64(file_row, 5, static_cast<sqlite3_int64>(info.st_ino));
        sqlite3_bind_int64(file_row, 6, 0);
        db.bind(file_row, 7, note.id);
        db.run(file_row);
        db.bind(search_row, 1, note.id);
        db.bind(search_row, 2, note.title);
        db.bind(search_row, 3, note.subject);
        sqlite3_bind_blob(search_row, 4, joined_tags.data(), static_cast<int>(joined_tags.size()), SQLITE_STATIC);
        db.run(search_row);
        ++count;
    }
    ::closedir(dir);
    db.exec(R"(CREATE INDEX idx_note_tags_lower ON note_tags(tag_lower);
        CREATE INDEX idx_note_tags_note ON note_tags(note_id);
        CREATE INDEX idx_notes_subject_lower ON notes(subject_lower);
        CREATE INDEX idx_notes_folder ON notes(folder);)");
    db.exec("COMMIT");
    return count;
}

// The floor of a start-up scan when nothing changed: list the folder, stat every note file
// and read the kept stamps.
std::size_t floor_unchanged_start(const fs::path& notes_dir, const fs::path& index_path) {
    std::size_t files = 0;
    DIR* dir = ::opendir(notes_dir.c_str());
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!std::string_view(entry->d_name).ends_with(".md")) continue;
        struct stat info {};
        files += ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    ::closedir(dir);
    PlainDatabase db(index_path);
    return files + db.select("SELECT * FROM note_files") - files;
}

// ---- The real server

class ServerProcess {
public:
    explicit ServerProcess(const fs::path& home) : home_(home) {}
    ~ServerProcess() { stop(); }

    // Starts `duzarer serve` and waits until it listens; returns the seconds that took.
    double start() {
#ifdef DUZARER_BINARY
        const fs::path runtime = home_ / "Library/Application Support/com.kel-vara.desktop/server.json";
        fs::remove(runtime);
        std::string home_var = "HOME=" + home_.string();
        std::string path_var = "PATH=/usr/bin:/bin";
        char* envp[] = {home_var.data(), path_var.data(), nullptr};
        std::string binary = DUZARER_BINARY, serve = "serve";
        char* argv[] = {binary.data(), serve.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto started = Clock::now();
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, envp);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("could not start the server");
        while (!fs::exists(runtime) && seconds_since(started) < 300)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double ready = seconds_since(started);
        const Json info = Json::parse(read_file(runtime));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", info.at("port").get<int>());
        client_->set_read_timeout(300, 0);
        headers_ = {{"X-Duzarer-Token", info.at("token").get<std::string>()}};
        return ready;
#else
        throw std::runtime_error("built without the server's path");
#endif
    }

    // Calls a command and returns the seconds until the whole reply arrived.
    double call(const std::string& command, const std::string& args = "{}", std::size_t* bytes = nullptr) {
        const auto start = Clock::now();
        const auto reply = client_->Post("/ipc/" + command, headers_, args, "application/json");
        const double seconds = seconds_since(start);
        if (!reply || reply->status != 200) throw std::runtime_error(command + " failed");
        if (bytes) *bytes = reply->body.size();
        return seconds;
    }

    // Waits until the server has used next to no processor time for a second: the work it
    // does in the background after start-up (the page history's first round) is done, and
    // what follows measures the commands alone. Returns the seconds waited (at most 120).
    double wait_until_idle() const {
        const auto started = Clock::now();
        for (double before = cpu_seconds(); seconds_since(started) < 120;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double now = cpu_seconds();
            if (now - before < 0.02) break;
            before = now;
        }
        return seconds_since(started);
    }

    // The server's processor time so far (all its threads), from /proc.
    double cpu_seconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    // Resident and peak memory in MB, from /proc.
    std::pair<double, double> memory_mb() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        double rss = 0, peak = 0;
        while (std::getline(status, line)) {
            if (line.starts_with("VmRSS:")) rss = std::stod(line.substr(6)) / 1024;
            if (line.starts_with("VmHWM:")) peak = std::stod(line.substr(6)) / 1024;
        }
        return {rss, peak};
    }

    void stop() {
        client_.reset();
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    fs::path home_;
    pid_t pid_ = -1;
    std::unique_ptr<httplib::Client> client_;
    httplib::Headers headers_;
};

// ---- Search

struct Search {
    std::string label;
    std::string text;
    std::vector<std::string> tags;
    std::vector<std::string> subjects;
};

// The statement query_notes builds, for the floor to run with plain SQLite.
std::pair<std::string, std::vector<std::string>> search_sql(const Search& s) {
    const std::string q = to_lower(s.text);
    std::string sql = std::string("SELECT ") + kSummaryColumns + " FROM notes WHERE 1=1";
    std::vector<std::string> params;
    if (!q.empty()) {
        sql +=
            " AND (title_lower LIKE ?1 ESCAPE '\\' OR subject_lower LIKE ?1 ESCAPE '\\' OR EXISTS (SELECT 1 FROM "
            "note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower LIKE ?1 ESCAPE '\\'))";
        params.push_back("%" + escape_like(q) + "%");
    }
    for (const auto& t : s.tags) {
        sql += " AND EXISTS (SELECT 1 FROM note_tags nt WHERE nt.note_id = notes.id AND nt.tag_lower LIKE ?" +
               std::to_string(params.size() + 1) + " ESCAPE '\\')";
        params.push_back("%" + escape_like(to_lower(t)) + "%");
    }
    for (const auto& sub : s.subjects) {
        sql += " AND subject_lower LIKE ?" + std::to_string(params.size() + 1) + " ESCAPE '\\'";
        params.push_back("%" + escape_like(to_lower(sub)) + "%");
    }
    sql += " ORDER BY updated_at DESC";
    return {sql, params};
}

void measure_search(Database& db, const fs::path& floor_path, const Corpus& corpus, int runs) {
    PlainDatabase floor(floor_path);
    std::vector<NoteSummary> rows;
    const double list_query = median_time(runs * 3, [&] { rows = query_notes(db, "", {}, {}); });
    std::size_t reply_bytes = 0;
    const double list_json = median_time(runs * 3, [&] { reply_bytes = query_notes_json(db, "", {}, {}).size(); });
    const double list_floor = median_time(runs * 3, [&] {
        floor.select(std::string("SELECT ") + kSummaryColumns +
                     " FROM notes ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE ASC");
    });
    std::printf("list_notes %zu: query %.1f ms, with JSON reply %.1f ms (%.1f MB)   floor %.1f ms   [%s]\n",
                rows.size(), list_query * 1000, list_json * 1000, reply_bytes / 1e6, list_floor * 1000, load().c_str());
    const std::vector<Search> searches = {
        {"word", "physics", {}, {}},
        {"two words", "theory 12", {}, {}},
        {"non-ASCII", "STRASSE", {}, {}},
        {"rare", "no such thing", {}, {}},
        {"tag", "", {corpus.tags[5]}, {}},
        {"subject", "", {}, {corpus.subjects[3]}},
        {"text+tag+subject", "notes", {corpus.tags[7]}, {corpus.subjects[1]}},
    };
    std::vector<double> all;
    for (const auto& s : searches) {
        const std::size_t hits = query_notes(db, s.text, s.tags, s.subjects).size();
        const double ours = median_time(runs * 3, [&] { (void)query_notes_json(db, s.text, s.tags, s.subjects); });
        all.push_back(ours);
        const auto [sql, params] = search_sql(s);
        const double floor_time = median_time(runs * 3, [&] { floor.select(sql, params); });
        std::printf("search_notes %-17s %6zu hits: %6.1f ms   floor %6.1f ms\n", (s.label + ":").c_str(), hits,
                    ours * 1000, floor_time * 1000);
    }
    std::printf("search_notes median over the searches: %.1f ms (target < 50 ms)   [%s]\n", median(all) * 1000,
                load().c_str());
}

// ---- Full-text search

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// The least common word of the full-text table longer than three letters.
std::string rarest_word(Database& db) {
    db.exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.bench_terms USING fts5vocab(main, note_text, row)");
    Statement select(db, "SELECT term FROM temp.bench_terms WHERE length(term) > 3 ORDER BY doc ASC, term LIMIT 1");
    return select.step() ? select.text(0) : std::string("none");
}

void measure_text_search(Database& db, int runs) {
    const std::string rare = rarest_word(db);
    const std::vector<std::pair<std::string, std::string>> queries = {
        {"common word", "theory"},     {"two common words", "theory notes"},
        {"folded diacritics", "cafe"}, {"prefix of 2", "th"},
        {"prefix of 3", "lec"},        {"words and a prefix", "exam rev"},
        {"rare word", rare},           {"rare prefix", rare.substr(0, rare.size() - 1)},
        {"prefix of many words", "1"},  // every number from 1: thousands of words
        {"no such word", "zzqxv"},
    };
    std::vector<double> all;
    for (const auto& [label, query] : queries) {
        const std::size_t hits = search_text(db, query, kDefaultTextSearchLimit).size();
        std::vector<double> times;
        for (int i = 0; i < runs * 7; ++i) times.push_back(time_once([&] { (void)search_text(db, query, 50); }));
        all.insert(all.end(), times.begin(), times.end());
        std::printf("search_text %-20s %-14s %3zu hits: median %6.1f ms   p95 %6.1f ms\n", (label + ":").c_str(),
                    ("\"" + query + "\"").c_str(), hits, median(times) * 1000, percentile(times, 0.95) * 1000);
    }
    std::printf("search_text over the queries: median %.1f ms, p95 %.1f ms (target median < 30 ms)   [%s]\n",
                median(all) * 1000, percentile(all, 0.95) * 1000, load().c_str());
}

// The index file's size, and the full-text tables' part of it.
void print_index_size(Database& db, const fs::path& index_path) {
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    double text_mb = -1, graph_mb = -1;
    try {
        Statement select(
            db,
            "SELECT sum(pgsize) FILTER (WHERE name LIKE 'note_text%' OR name LIKE 'note_title%' "
            "OR name = 'note_words'), sum(pgsize) FILTER (WHERE name IN ('note_graph', 'note_summaries')) FROM dbstat");
        if (select.step()) {
            text_mb = static_cast<double>(select.integer(0)) / 1e6;
            graph_mb = static_cast<double>(select.integer(1)) / 1e6;
        }
    } catch (const AppError&) {
        // SQLite built without the dbstat table: the total alone.
    }
    std::printf(
        "  index file %.1f MB, of which the full-text tables %.1f MB and the kept summaries and graph nodes %.1f MB\n",
        static_cast<double>(fs::file_size(index_path)) / 1e6, text_mb, graph_mb);
}

void let_files_settle();

// Another program rewrites count note files in a burst, as a git checkout does (no syncing),
// while the watcher runs as in the app; measured: until every new title is in the index.
void measure_burst(const fs::path& notes_dir, const fs::path& index_path, const Corpus& corpus) {
    AppState state;
    state.notes_dir = notes_dir;
    state.index = std::make_unique<IndexLock>(open_index(index_path));
    std::ostringstream skipped;
    state.index->with([&](Database& db) { refresh_index(db, notes_dir, skipped); });
    std::atomic<int> batches = 0, refreshes = 0;
    const auto watcher = make_notes_watcher(notes_dir);
    watcher->start([&](const FolderChanges& batch) {
        const auto batch_start = Clock::now();
        const NotesChanged changes = take_outside_changes(state, batch);
        std::printf("  (a batch of %zu names%s taken in %.3f s)\n", batch.names.size(),
                    batch.overflow ? ", events lost" : "", seconds_since(batch_start));
        ++batches;
        if (changes.refresh) ++refreshes;
    });
    const std::size_t count = std::min<std::size_t>(10000, corpus.notes.size());
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        Note note = read_note_file(corpus.notes[i].path);
        note.meta.title = "Burst " + std::to_string(i);
        texts.push_back(render_note(note.meta, note.body));
    }
    const auto start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path& path = corpus.notes[i].path;
        const fs::path temporary = path.parent_path() / (".burst-" + std::to_string(i));
        std::ofstream(temporary, std::ios::binary) << texts[i];
        fs::rename(temporary, path);
    }
    const double written = seconds_since(start);
    const auto all_written = Clock::now();
    std::size_t right = 0;
    for (int i = 0; i < 12000 && right < count; ++i) {
        right = state.index->with([](Database& db) {
            Statement select(db, "SELECT count(*) FROM notes WHERE title LIKE 'Burst %'");
            return select.step() ? static_cast<std::size_t>(select.integer(0)) : 0;
        });
        if (right < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double settled = seconds_since(all_written);
    watcher->stop();
    const std::size_t searchable =
        state.index->with([](Database& db) { return search_text(db, "burst", kMaxTextSearchLimit).size(); });
    std::printf(
        "outside burst of %zu files: written in %.2f s; index right %.3f s after the last write (%.2f s after the "
        "first), %d batch(es), %d reported as a refresh, %zu/%zu titles in, search finds %zu   [%s]\n",
        count, written, settled, written + settled, batches.load(), refreshes.load(), right, count, searchable,
        load().c_str());
    // What follows starts from settled stamps, as after any other change.
    let_files_settle();
    state.index->with([&](Database& db) { refresh_index(db, notes_dir, skipped); });
}

// ---- One corpus

// Rewrites every hundredth note file with a changed title, as edits made elsewhere would.
std::size_t change_one_in_a_hundred(const Corpus& corpus, unsigned round) {
    std::size_t changed = 0;
    for (std::size_t i = round % 100; i < corpus.notes.size(); i += 100) {
        Note note = read_note_file(corpus.notes[i].path);
        note.meta.title += " (edited)";
        write_file_atomically(corpus.notes[i].path, render_note(note.meta, note.body));
        ++changed;
    }
    return changed;
}

// The kept stamps count as settled only when taken a moment after the files last changed.
void let_files_settle() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

void measure_server(const fs::path& home, const fs::path& floor_path, const fs::path& notes_dir, std::size_t size,
                    bool cold_possible) {
    ServerProcess server(home);
    server.start();  // brings the kept index up to date after the in-process runs above
    server.stop();
    let_files_settle();
    server.start();
    server.stop();
    const double warm_ready = server.start();
    const double started_rss = server.memory_mb().first;
    std::printf("server start, nothing changed, warm %6zu: ready in %.3f s   [%s]   target < 0.5 s at 100,000\n", size,
                warm_ready, load().c_str());
    const double background = server.wait_until_idle();
    std::printf("  (its background start-up work done after another %.1f s; %.1f MB resident then)\n", background,
                server.memory_mb().first);

    // Link graph, backlinks and storage report over HTTP: the reply written, sent and received.
    PlainDatabase floor(floor_path);
    std::size_t graph_bytes = 0, backlink_bytes = 0;
    double cpu_start = server.cpu_seconds();
    const double graph = median_time(3, [&] { server.call("get_link_graph", "{}", &graph_bytes); });
    const double graph_cpu = (server.cpu_seconds() - cpu_start) / 3;
    const double graph_floor = median_time(3, [&] {
        floor.select(
            "SELECT n.id, n.title, n.kind, n.folder, n.subject, n.tags_json, n.created_at, n.updated_at, r.links, "
            "r.attachments FROM notes n LEFT JOIN note_refs r ON r.note_id = n.id ORDER BY n.favorite DESC, "
            "n.updated_at DESC, n.title COLLATE NOCASE ASC");
    });
    // The index keeps every node written: the floor of reading them in the listing's order.
    PlainDatabase index(home / "Library/Application Support/com.kel-vara.desktop/index.sqlite");
    const double nodes_floor = median_time(3, [&] {
        index.select("SELECT node FROM note_graph ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE, note");
    });
    std::printf(
        "get_link_graph %6zu: %.1f ms (server cpu %.0f ms; %.1f MB reply)   floor (the same rows read) %.1f ms, "
        "(the kept nodes read) %.1f ms   [%s]   target < 300 ms\n",
        size, graph * 1000, graph_cpu * 1000, graph_bytes / 1e6, graph_floor * 1000, nodes_floor * 1000,
        load().c_str());

    // Backlinks of the most linked note and of a few others.
    std::string most_linked;
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(floor.handle(),
                           "SELECT target FROM note_links GROUP BY target ORDER BY count(*) DESC LIMIT 1", -1, &s,
                           nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) most_linked = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    const std::string args = Json{{"id", most_linked}}.dump();
    cpu_start = server.cpu_seconds();
    const double backlinks = median_time(9, [&] { server.call("find_backlinks", args, &backlink_bytes); });
    const double backlinks_cpu = (server.cpu_seconds() - cpu_start) / 9;
    const double backlinks_floor = median_time(9, [&] {
        floor.select(std::string("SELECT ") + kSummaryColumns +
                         " FROM note_links l JOIN notes ON notes.id = l.note_id WHERE l.target >= ?1 AND l.target < "
                         "?2 ORDER BY updated_at DESC",
                     {most_linked, most_linked + "\xFF"});
    });
    std::printf(
        "find_backlinks %6zu: %.1f ms (server cpu %.1f ms; %.1f kB reply)   floor (the same rows read) %.1f ms "
        "  [%s]   target < 20 ms\n",
        size, backlinks * 1000, backlinks_cpu * 1000, backlink_bytes / 1e3, backlinks_floor * 1000, load().c_str());

    cpu_start = server.cpu_seconds();
    const double storage = median_time(3, [&] { server.call("get_storage_usage"); });
    const double storage_cpu = (server.cpu_seconds() - cpu_start) / 3;
    const double storage_floor = median_time(3, [&] {
        std::size_t files = 0;
        for (const auto& e : fs::recursive_directory_iterator(notes_dir.parent_path())) files += e.is_regular_file();
        if (files == 0) throw std::runtime_error("no files");
    });
    std::printf(
        "get_storage_usage %6zu: %.1f ms (server cpu %.0f ms)   floor (every file of the data folder stat'ed) "
        "%.1f ms   [%s]   target < 300 ms\n",
        size, storage * 1000, storage_cpu * 1000, storage_floor * 1000, load().c_str());

    // Memory after a long sequence of large replies.
    for (int i = 0; i < 6; ++i) {
        server.call("get_link_graph");
        server.call("get_storage_usage");
        server.call("list_notes");
        server.call("search_notes", R"({"text":"physics","tags":[],"subjects":[]})");
        for (int b = 0; b < 5; ++b) server.call("find_backlinks", args);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto [rss, peak] = server.memory_mb();
    std::printf(
        "server memory %6zu: %.1f MB resident once started, %.1f MB after 6 rounds of graph, storage, listing, "
        "search and backlinks, %.1f MB peak   target < 100 MB\n",
        size, started_rss, rss, peak);
    server.stop();

    if (cold_possible) {
        drop_caches();
        const double cold_ready = server.start();
        std::size_t list_bytes = 0;
        const double first_list = server.call("list_notes", "{}", &list_bytes);
        std::printf(
            "server start, nothing changed, cold %6zu: ready in %.3f s, first list_notes %.0f ms (%.1f MB)   "
            "[%s]   target < 2 s at 100,000\n",
            size, cold_ready, first_list * 1000, list_bytes / 1e6, load().c_str());
        server.stop();
    }
}

// Listing, search and the real server over a corpus and index written by an earlier run.
void run_existing(const fs::path& dir, std::size_t size, int runs) {
    const fs::path home = dir / ("home-" + std::to_string(size));
    const fs::path notes_dir = home / "Documents/Duzarer/notes";
    const fs::path index_path = home / "Library/Application Support/com.kel-vara.desktop/index.sqlite";
    const fs::path floor_path = dir / ("floor-" + std::to_string(size) + ".sqlite");
    for (const auto& needed : {notes_dir, index_path})
        if (!fs::exists(needed))
            throw std::runtime_error(needed.string() + " is missing: run without --existing first");
    std::printf("\ncorpus %zu files in %s, written before   [%s]\n", size, home.c_str(), load().c_str());
    floor_rebuild(notes_dir, floor_path);  // the floors read the rows the index holds
    {
        Database db = open_index(index_path);
        if (size >= 100000) measure_search(db, floor_path, corpus_vocabulary(), runs);
    }
    measure_server(home, floor_path, notes_dir, size, false);
}

// text_only: the rebuild, the index's size, the full-text searches and the burst alone.
void run_size(const fs::path& dir, std::size_t size, int runs, bool text_only) {
    const fs::path home = dir / ("home-" + std::to_string(size));
    const fs::path notes_dir = home / "Documents/Duzarer/notes";
    // A fresh data folder: otherwise the page history keeps every corpus an earlier run wrote
    // (100,000 more objects each time), and the storage report stats them all.
    fs::remove_all(home / "Documents/Duzarer");
    auto start = Clock::now();
    const Corpus corpus = generate_corpus(notes_dir, size);
    std::printf("\ncorpus %zu files (%zu broken), %.1f MB, generated in %.1f s   [%s]\n", size, corpus.broken_files,
                corpus.bytes / 1e6, seconds_since(start), load().c_str());

    // The index where the app keeps it, so that the server measured below starts from it.
    const fs::path index_path = home / "Library/Application Support/com.kel-vara.desktop/index.sqlite";
    const fs::path floor_path = dir / ("floor-" + std::to_string(size) + ".sqlite");
    fs::create_directories(index_path.parent_path());
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(index_path.string() + suffix);
    std::ostringstream skipped;
    std::size_t indexed = 0;
    {
        Database db = open_index(index_path);
        // One untimed round of each warms the page cache and fills the index, as the app's
        // rebuild finds it: full of the previous rows.
        indexed = rebuild_index(db, notes_dir, skipped);
        floor_rebuild(notes_dir, floor_path);
        Timings ours, plain;
        for (int i = 0; i < runs; ++i) {  // interleaved, so that both see the same load
            skipped.str("");
            ours.add([&] { indexed = rebuild_index(db, notes_dir, skipped); });
            plain.add([&] { floor_rebuild(notes_dir, floor_path); });
        }
        print_ratio("full rebuild, warm", size, ours, plain, "< 1.5x floor");
        Timings plain_without_text;
        for (int i = 0; i < runs; ++i) plain_without_text.add([&] { floor_rebuild(notes_dir, floor_path, false); });
        floor_rebuild(notes_dir, floor_path);  // with its text rows again, for what follows
        std::printf("  the full-text inserts' share of the floor: %.3f s (floor %.3f s, without them %.3f s)   [%s]\n",
                    median(plain.wall) - median(plain_without_text.wall), median(plain.wall),
                    median(plain_without_text.wall), load().c_str());
        print_index_size(db, index_path);
        if (text_only) {
            measure_text_search(db, runs);
            measure_burst(notes_dir, index_path, corpus);
            return;
        }
        const double read_only = median_time(runs, [&] {
            std::string buffer;
            for (const auto& entry : fs::directory_iterator(notes_dir))
                if (entry.path().extension() == ".md") read_file_into(entry.path(), buffer);
        });
        std::printf("  (reading every file on one thread alone: %.3f s; %zu notes indexed)\n", read_only, indexed);

        // The start-up scan: nothing changed, then 1% changed.
        let_files_settle();
        refresh_index(db, notes_dir, skipped);
        Timings unchanged, unchanged_floor;
        for (int i = 0; i < runs; ++i) {
            IndexScanReport report;
            unchanged.add([&] { report = refresh_index(db, notes_dir, skipped); });
            if (report.full || report.files_read > 0)
                std::printf("  (unexpected: %zu files read)\n", report.files_read);
            unchanged_floor.add([&] { floor_unchanged_start(notes_dir, index_path); });
        }
        print_ratio("start-up scan, nothing changed, warm", size, unchanged, unchanged_floor,
                    size >= 100000 ? "< 0.5 s" : "");
        Timings changed;
        std::size_t files_read = 0;
        for (int i = 0; i < runs; ++i) {
            change_one_in_a_hundred(corpus, static_cast<unsigned>(i + 1));
            changed.add([&] { files_read = refresh_index(db, notes_dir, skipped).files_read; });
        }
        std::printf("%-38s %6zu: %7.3f s (cpu %6.3f s)   (%zu files read)   [%s]\n", "start-up scan, 1% changed, warm",
                    size, median(changed.wall), median(changed.cpu), files_read, load().c_str());
        if (size >= 100000) measure_search(db, floor_path, corpus, runs);
        if (size >= 100000) measure_text_search(db, runs);
    }
    measure_burst(notes_dir, index_path, corpus);

    // Cold: the page cache emptied before each run.
    const bool cold_possible = drop_caches();
    if (!cold_possible) {
        std::printf("cold figures need root (to write /proc/sys/vm/drop_caches): skipped\n");
    } else {
        let_files_settle();
        {
            Database db = open_index(index_path);
            refresh_index(db, notes_dir, skipped);  // every stamp settled
        }
        Timings cold_unchanged, cold_unchanged_floor, cold_rebuild, cold_floor;
        drop_caches();
        cold_unchanged.add([&] {
            Database db = open_index(index_path);
            refresh_index(db, notes_dir, skipped);
        });
        drop_caches();
        cold_unchanged_floor.add([&] { floor_unchanged_start(notes_dir, index_path); });
        print_ratio("start-up scan, nothing changed, cold", size, cold_unchanged, cold_unchanged_floor,
                    size >= 100000 ? "< 2 s" : "");
        drop_caches();
        cold_rebuild.add([&] {
            Database db = open_index(index_path);
            rebuild_index(db, notes_dir, skipped);
        });
        drop_caches();
        cold_floor.add([&] { floor_rebuild(notes_dir, floor_path); });
        print_ratio("full rebuild, cold", size, cold_rebuild, cold_floor, "");
    }
    measure_server(home, floor_path, notes_dir, size, cold_possible);
}

}  // namespace
}  // namespace duzarer::bench

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {10000, 100000};
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "duzarer-bench";
    int runs = 3;
    bool existing = false;
    bool text_only = false;
    const char* usage =
        "usage: duzarer_index_bench [--sizes 10000,100000] [--dir PATH] [--runs N] [--only text] [--existing]\n";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--existing") {
            existing = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << usage;
            return 2;
        }
        ++i;
        if (arg == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i]);
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoul(item));
        } else if (arg == "--dir") {
            dir = argv[i];
        } else if (arg == "--runs") {
            runs = std::max(1, std::stoi(argv[i]));
        } else if (arg == "--only" && std::string_view(argv[i]) == "text") {
            text_only = true;
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured
    std::filesystem::create_directories(dir);
    std::printf("Duzarer index benchmark in %s, %d timed runs each (medians), %u processors\n", dir.c_str(), runs,
                std::thread::hardware_concurrency());
    try {
        for (const auto size : sizes)
            existing ? duzarer::bench::run_existing(dir, size, runs)
                     : duzarer::bench::run_size(dir, size, runs, text_only);
    } catch (const std::exception& e) {
        std::cerr << "benchmark failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
