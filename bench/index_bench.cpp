// Measures the index rebuild, listing and search over generated corpora, each beside a
// floor measured in the same run with plain SQLite, and the memory of a running server.
// Usage: duzarer_index_bench [--sizes 10000,100000] [--dir PATH] [--runs N]

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/app_error.h"
#include "core/files.h"
#include "core/json.h"
#include "core/unicode.h"
#include "index_corpus.h"
#include "notes/index.h"
#include "notes/note.h"
#include "notes/note_format.h"
#include "notes/query.h"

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

template <typename Fn>
double median_time(int runs, Fn&& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        fn();
        times.push_back(seconds_since(start));
    }
    return median(times);
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The floor of a rebuild: read every file of the folder and insert the rows the generator
// knows, with plain SQLite statements in one transaction. No parsing, no case mapping.
class FloorIndex {
public:
    explicit FloorIndex(const fs::path& path) {
        { Database schema = open_index(path); }  // the same schema and pragmas
        check(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db_);
        check(sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), db_);
    }
    ~FloorIndex() { sqlite3_close_v2(db_); }

    void rebuild(const fs::path& notes_dir, const Corpus& corpus) {
        exec("BEGIN DEFERRED");
        exec("DELETE FROM note_tags");
        exec("DELETE FROM notes");
        std::size_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(notes_dir))
            if (entry.is_regular_file() && entry.path().extension() == ".md") bytes += read_file(entry.path()).size();
        if (bytes == 0) throw std::runtime_error("nothing read");
        sqlite3_stmt* note = prepare(
            "INSERT INTO notes (id, path, title, title_lower, subject, subject_lower, tags_json, language, font, "
            "favorite, created_at, updated_at, kind, folder, pinned, position) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
            "?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
        sqlite3_stmt* tag = prepare("INSERT INTO note_tags (note_id, tag, tag_lower) VALUES (?1, ?2, ?3)");
        for (const auto& n : corpus.notes) {
            const std::string path = n.path.string();
            bind(note, 1, n.id);
            bind(note, 2, path);
            bind(note, 3, n.title);
            bind(note, 4, n.title);
            bind(note, 5, n.subject);
            bind(note, 6, n.subject);
            bind(note, 7, "[]");
            bind(note, 8, "en");
            bind(note, 9, "Inter");
            sqlite3_bind_int64(note, 10, n.favorite);
            bind(note, 11, n.created_at);
            bind(note, 12, n.updated_at);
            bind(note, 13, n.kind);
            bind(note, 14, n.folder);
            sqlite3_bind_int64(note, 15, 0);
            sqlite3_bind_int64(note, 16, n.position);
            check(sqlite3_step(note), db_);
            sqlite3_reset(note);
            for (const auto& t : n.tags) {
                bind(tag, 1, n.id);
                bind(tag, 2, t);
                bind(tag, 3, t);
                check(sqlite3_step(tag), db_);
                sqlite3_reset(tag);
            }
        }
        sqlite3_finalize(note);
        sqlite3_finalize(tag);
        exec("COMMIT");
    }

    // Runs a statement with text parameters and reads every column of every row as text.
    std::size_t select(const std::string& sql, const std::vector<std::string>& params) {
        sqlite3_stmt* s = prepare(sql.c_str());
        for (std::size_t i = 0; i < params.size(); ++i) bind(s, static_cast<int>(i + 1), params[i]);
        std::size_t rows = 0, bytes = 0;
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(s, c);
                bytes += text ? static_cast<std::size_t>(sqlite3_column_bytes(s, c)) : 0;
            }
        }
        sqlite3_finalize(s);
        return rows + (bytes == 0);
    }

private:
    void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), db_);
        return s;
    }
    void bind(sqlite3_stmt* s, int i, const std::string& text) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3* db_ = nullptr;
};

struct Search {
    std::string label;
    std::string text;
    std::vector<std::string> tags;
    std::vector<std::string> subjects;
};

// The statement query_notes builds, for the floor to run with plain SQLite.
std::pair<std::string, std::vector<std::string>> search_sql(const Search& s) {
    // Same shape as the index's own query for a text search: three contains-tests.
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

// Peak and current resident memory of a process, in MB, from /proc.
std::pair<double, double> memory_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    double rss = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) rss = std::stod(line.substr(6)) / 1024;
        if (line.starts_with("VmHWM:")) peak = std::stod(line.substr(6)) / 1024;
    }
    return {rss, peak};
}

// Starts the real server on the corpus and measures its start-up and memory.
void measure_server(const fs::path& home, std::size_t notes) {
#ifdef DUZARER_BINARY
    const fs::path runtime = home / "Library/Application Support/com.kel-vara.desktop/server.json";
    fs::remove(runtime);
    std::string home_var = "HOME=" + home.string();
    std::string path_var = "PATH=/usr/bin:/bin";
    char* envp[] = {home_var.data(), path_var.data(), nullptr};
    std::string binary = DUZARER_BINARY, serve = "serve";
    char* argv[] = {binary.data(), serve.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = Clock::now();
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp) != 0) return;
    posix_spawn_file_actions_destroy(&actions);
    while (!fs::exists(runtime) && seconds_since(start) < 120)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double ready = seconds_since(start);
    const Json info = Json::parse(read_file(runtime));
    const double started_rss = memory_mb(pid).first;
    httplib::Client client("127.0.0.1", info.at("port").get<int>());
    client.set_read_timeout(120, 0);
    const httplib::Headers headers = {{"X-Duzarer-Token", info.at("token").get<std::string>()}};
    const auto list_start = Clock::now();
    auto list = client.Post("/ipc/list_notes", headers, "{}", "application/json");
    const double list_seconds = seconds_since(list_start);
    client.Post("/ipc/search_notes", headers, R"({"text":"physics","tags":[],"subjects":[]})", "application/json");
    const auto [rss, peak] = memory_mb(pid);
    std::printf("server %zu: ready in %.2f s (start-up incl. rebuild); list_notes over HTTP %.0f ms, %.1f MB reply\n",
                notes, ready, list_seconds * 1000, list ? list->body.size() / 1e6 : 0.0);
    std::printf(
        "server %zu: memory %.1f MB resident once started, %.1f MB after listing and searching, %.1f MB peak"
        " (target < 100 MB)\n",
        notes, started_rss, rss, peak);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
#else
    (void)home;
    (void)notes;
#endif
}

void run_size(const fs::path& dir, std::size_t size, int runs) {
    const fs::path home = dir / ("home-" + std::to_string(size));
    const fs::path notes_dir = home / "Documents/Duzarer/notes";
    auto start = Clock::now();
    const Corpus corpus = generate_corpus(notes_dir, size);
    std::printf("\ncorpus %zu files (%zu broken), %.1f MB, generated in %.1f s\n", size, corpus.broken_files,
                corpus.bytes / 1e6, seconds_since(start));

    const fs::path index_path = dir / ("index-" + std::to_string(size) + ".sqlite");
    const fs::path floor_path = dir / ("floor-" + std::to_string(size) + ".sqlite");
    for (const auto& p : {index_path, floor_path})
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
    Database db = open_index(index_path);
    FloorIndex floor(floor_path);
    std::ostringstream skipped;

    // One untimed round of each warms the page cache and fills both databases, as at a
    // normal start, where the index already holds the previous run's rows.
    std::size_t indexed = rebuild_index(db, notes_dir, skipped);
    floor.rebuild(notes_dir, corpus);
    std::vector<double> ours, plain;
    for (int i = 0; i < runs; ++i) {  // interleaved, so both see the same machine load
        start = Clock::now();
        skipped.str("");
        indexed = rebuild_index(db, notes_dir, skipped);
        ours.push_back(seconds_since(start));
        start = Clock::now();
        floor.rebuild(notes_dir, corpus);
        plain.push_back(seconds_since(start));
    }
    const double rebuild = median(ours), rebuild_floor = median(plain);
    // Where the time goes: reading and parsing alone, without the database.
    const double parse_only = median_time(runs, [&] {
        for (const auto& entry : fs::directory_iterator(notes_dir)) {
            if (entry.path().extension() != ".md") continue;
            try {
                (void)read_note_file(entry.path());
            } catch (const AppError&) {
            }
        }
    });
    const double read_only = median_time(runs, [&] {
        for (const auto& entry : fs::directory_iterator(notes_dir))
            if (entry.path().extension() == ".md") (void)read_file(entry.path());
    });
    std::printf("  (reading alone %.3f s, reading and parsing %.3f s)\n", read_only, parse_only);
    std::printf("rebuild %zu: %.3f s   floor %.3f s   ratio %.2f   (%zu indexed; targets: < 1.5x floor%s)\n", size,
                rebuild, rebuild_floor, rebuild / rebuild_floor, indexed, size <= 10000 ? ", < 0.5 s" : "");

    if (size >= 100000) {
        std::vector<NoteSummary> rows;
        const double list_query = median_time(runs * 3, [&] { rows = query_notes(db, "", {}, {}); });
        std::size_t reply_bytes = 0;
        const double list_json = median_time(runs * 3, [&] { reply_bytes = query_notes_json(db, "", {}, {}).size(); });
        const double list_floor = median_time(runs * 3, [&] {
            floor.select(std::string("SELECT ") + kSummaryColumns +
                             " FROM notes ORDER BY favorite DESC, updated_at DESC, title COLLATE NOCASE ASC",
                         {});
        });
        std::printf("list_notes %zu: query %.1f ms, with JSON reply %.1f ms (%.1f MB)   floor %.1f ms   ratio %.2f\n",
                    rows.size(), list_query * 1000, list_json * 1000, reply_bytes / 1e6, list_floor * 1000,
                    list_query / list_floor);

        const std::vector<Search> searches = {
            {"word", "physics", {}, {}},
            {"two words", "theory 12", {}, {}},
            {"non-ASCII", "STRASSE", {}, {}},
            {"rare", "no such thing", {}, {}},
            {"tag", "", {corpus.tags[5]}, {}},
            {"subject", "", {}, {corpus.subjects[3]}},
            {"text+tag+subject", "notes", {corpus.tags[7]}, {corpus.subjects[1]}},
        };
        std::vector<double> all_ours;
        for (const auto& s : searches) {
            // Timed as the command runs: the reply text written from the rows.
            const std::size_t hits = query_notes(db, s.text, s.tags, s.subjects).size();
            std::vector<double> times;
            for (int i = 0; i < runs * 3; ++i) {
                start = Clock::now();
                const std::string reply = query_notes_json(db, s.text, s.tags, s.subjects);
                times.push_back(seconds_since(start));
            }
            all_ours.push_back(median(times));
            const auto [sql, params] = search_sql(s);
            const double floor_time = median_time(runs * 3, [&] { floor.select(sql, params); });
            std::printf("search_notes %-17s %6zu hits: %6.1f ms   floor %6.1f ms\n", (s.label + ":").c_str(), hits,
                        median(times) * 1000, floor_time * 1000);
        }
        std::printf("search_notes median over the searches: %.1f ms (target < 50 ms)\n", median(all_ours) * 1000);
    }
    measure_server(home, size);
}

}  // namespace
}  // namespace duzarer::bench

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {10000, 100000};
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "duzarer-bench";
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoul(item));
        } else if (arg == "--dir") {
            dir = argv[i + 1];
        } else if (arg == "--runs") {
            runs = std::max(1, std::stoi(argv[i + 1]));
        } else {
            std::cerr << "usage: duzarer_index_bench [--sizes 10000,100000] [--dir PATH] [--runs N]\n";
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured
    std::filesystem::create_directories(dir);
    std::printf("Duzarer benchmark in %s, %d timed runs each (medians)\n", dir.c_str(), runs);
    try {
        for (const auto size : sizes) duzarer::bench::run_size(dir, size, runs);
    } catch (const std::exception& e) {
        std::cerr << "benchmark failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
