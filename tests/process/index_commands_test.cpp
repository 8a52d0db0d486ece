/*
 * Runs the server as a separate process in a temporary home and checks the index-backed commands
 * through its replies: start-up indexing, summary listing and search, full-text search, whole-note
 * reads, rebuilding and argument checks. The IndexCommands fixture writes four note files and only
 * then starts the server, so every test in it sees what start-up indexed. A test that changes
 * files afterwards must call rebuild_index_command before the index reflects them. The StartUp
 * tests use run_until_exit instead, because there the server is expected to stop on its own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/server_process.h"

namespace duzarer::testing {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, because the fixture writes into a notes folder that a
// fresh home does not have yet.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Collects keys in the order items() yields them. The tests compare the result with lists that are
// not alphabetical, so they rely on the reply keeping its key order.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
}

// Reduces summaries to their ids in reply order. at() throws on a summary without an id, which
// fails the test instead of adding a blank.
std::vector<std::string> ids(const Json& summaries) {
    std::vector<std::string> out;
    for (const auto& s : summaries) out.push_back(s.at("id").get<std::string>());
    return out;
}

// A home whose notes folder holds three notes and one broken file before the server starts.
class IndexCommands : public ::testing::Test {
protected:
    // broken.md's frontmatter has an unclosed bracket, so only three of the four files can be
    // indexed. The server is started last so that start-up sees all four files.
    IndexCommands() {
        const auto notes = home_.path() / "Documents/Duzarer/notes";
        // waves has a createdAt with a +02:00 offset, a cursor and a body, which the list,
        // get_note and full-text tests all use. It is also the only favorite.
        write_text(notes / "waves.md",
                   "---\nid: waves\ntitle: Waves\nsubject: Physics\ntags:\n- exam\n- Optics\nfavorite: true\n"
                   "cursor: 12\ncreatedAt: 2025-01-01T10:00:00+02:00\nupdatedAt: 2025-01-02T00:00:00Z\n---\n\nBody "
                   "of waves.\n");
        write_text(notes / "algebra.md",
                   "---\nid: algebra\ntitle: Algebra\nsubject: Math\nupdatedAt: 2025-03-01T00:00:00Z\n---\n");
        // math's subject differs from waves' Physics only in case, which get_subjects keeps as a
        // separate entry.
        write_text(notes / "math.md",
                   "---\nid: math\ntitle: math\nsubject: physics\nupdatedAt: 2024-01-01T00:00:00Z\n---\n");
        write_text(notes / "broken.md", "---\ntitle: [unclosed\n---\n");
        // server_ is optional so the process can be constructed here, after the files exist,
        // instead of in the member initialisers.
        server_.emplace(home_.path());
    }

    fs::path notes() const { return home_.path() / "Documents/Duzarer/notes"; }
    // Defaults to an empty object, so commands without arguments send {}.
    Reply call(const std::string& command, const Json& args = Json::object()) { return server_->call(command, args); }

    TempDir home_;
    std::optional<ServerProcess> server_;
};

TEST_F(IndexCommands, StartUpIndexesTheNotesAndNamesTheBrokenFile) {
    // Start-up prints the indexed count together with the folder. A count of 3 shows that
    // broken.md was skipped rather than counted.
    EXPECT_NE(server_->stdout_text().find("Indexed 3 note(s) from " + notes().string() + "\n"), std::string::npos)
        << server_->stdout_text();
    // Only the file name and the error kind are pinned. The rest of the message is not checked.
    EXPECT_NE(server_->stderr_text().find("Skipping " + (notes() / "broken.md").string() + ": Note format error: "),
              std::string::npos)
        << server_->stderr_text();
    EXPECT_TRUE(fs::exists(server_->app_data_dir() / "index.sqlite"));
}

TEST_F(IndexCommands, ListAndSearchReplyWithSummaries) {
    const Reply list = call("list_notes");
    ASSERT_EQ(list.status, 200) << list.body;
    // The order waves, algebra, math is not plain updatedAt order, since algebra is newer than
    // waves.
    EXPECT_EQ(ids(list.body), (std::vector<std::string>{"waves", "algebra", "math"}));
    const Json& waves = list.body[0];
    EXPECT_EQ(keys(waves),
              (std::vector<std::string>{"id", "title", "subject", "tags", "kind", "folder", "language", "font",
                                        "favorite", "pinned", "position", "createdAt", "updatedAt", "path"}));
    EXPECT_EQ(waves["tags"], Json({"exam", "Optics"}));
    // 10:00+02:00 is shown as 08:00Z, so the summary holds the time converted to UTC.
    EXPECT_EQ(waves["createdAt"], "2025-01-01T08:00:00Z");
    EXPECT_EQ(waves["path"], (notes() / "waves.md").string());

    // Text search ignores case. MATH matches math's title and algebra's subject Math, and math is
    // listed first.
    EXPECT_EQ(ids(call("search_notes", {{"text", "MATH"}, {"tags", Json::array()}, {"subjects", Json::array()}}).body),
              (std::vector<std::string>{"math", "algebra"}));
    // An empty text with tag optics and subject phys still finds waves. Its tag is Optics and its
    // subject Physics, so both filters ignore case and the subject filter accepts part of the
    // subject.
    EXPECT_EQ(ids(call("search_notes", {{"text", ""}, {"tags", {"optics"}}, {"subjects", {"phys"}}}).body),
              std::vector<std::string>{"waves"});
    // Physics and physics stay separate entries because they differ in case.
    EXPECT_EQ(call("get_subjects").body, Json({"Math", "Physics", "physics"}));
}

TEST_F(IndexCommands, SearchTextFindsTheWordsOfPagesIndexedAtStartUp) {
    const Reply found = call("search_text", {{"query", "body WAV"}});  // every word; the last a prefix
    ASSERT_EQ(found.status, 200) << found.body;
    ASSERT_EQ(found.body.size(), 1u);
    EXPECT_EQ(keys(found.body[0]), (std::vector<std::string>{"id", "title", "kind", "folder", "subject", "tags",
                                                             "updatedAt", "snippet"}));
    // The expected snippet wraps each matched word, including waves matched by the prefix WAV,
    // between the characters U+E000 and U+E001.
    EXPECT_EQ(found.body[0]["snippet"], "\uE000Body\uE001 of \uE000waves\uE001.");
    // A null limit is accepted. Only algebra has a word beginning with a.
    EXPECT_EQ(call("search_text", {{"query", "a"}, {"limit", nullptr}}).body.size(), 1u);  // algebra's title
    // A query of only spaces returns an empty list, not an error.
    EXPECT_EQ(call("search_text", {{"query", "   "}, {"limit", 5}}).body, Json::array());

    // Zero, a negative number, a fraction, a numeric string and one over the maximum are each
    // refused with the same message.
    for (const Json& limit : {Json(0), Json(-1), Json(1.5), Json("10"), Json(1001)}) {
        const Reply refused = call("search_text", {{"query", "x"}, {"limit", limit}});
        EXPECT_EQ(refused.status, 400) << limit;
        EXPECT_EQ(refused.body, "The limit must be a whole number from 1 to 1000.") << limit;
    }
    // A 2000-character query is over the accepted length.
    EXPECT_EQ(call("search_text", {{"query", std::string(2000, 'x')}}).body, "The search text is too long.");
    EXPECT_EQ(call("search_text").body, "The command search_text is missing the argument 'query'.");
}

TEST_F(IndexCommands, GetNoteRepliesWithTheWholeNote) {
    const Reply note = call("get_note", {{"id", "waves"}});
    ASSERT_EQ(note.status, 200) << note.body;
    EXPECT_EQ(keys(note.body), (std::vector<std::string>{"id",       "title",    "subject",   "tags",      "kind",
                                                         "folder",   "language", "font",      "favorite",  "pinned",
                                                         "position", "wrap",     "preview",   "sidebar",   "cursor",
                                                         "lastPage", "body",     "createdAt", "updatedAt", "path"}));
    EXPECT_EQ(note.body["body"], "Body of waves.\n");
    EXPECT_EQ(note.body["cursor"], 12);
    EXPECT_EQ(note.body["createdAt"], "2025-01-01T10:00:00+02:00");  // the file's text, not the index's

    const Reply missing = call("get_note", {{"id", "nope"}});
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.body, "Note not found: nope");

    // Deleted behind the application's back: a file error until the index is rebuilt.
    fs::remove(notes() / "algebra.md");
    // The index still lists algebra, so the lookup reaches the missing file and reports a file
    // error rather than not found.
    const Reply gone = call("get_note", {{"id", "algebra"}});
    EXPECT_EQ(gone.status, 400);
    EXPECT_TRUE(gone.body.get<std::string>().starts_with("File system error: ")) << gone.body;

    write_text(notes() / "new.md", "---\nid: new\n---\n");
    // Rebuilding rescans the folder. waves, math and new give 3, algebra drops out and broken.md
    // is still skipped.
    const Reply rebuilt = call("rebuild_index_command");
    EXPECT_EQ(rebuilt.status, 200);
    EXPECT_EQ(rebuilt.body, 3);
    EXPECT_EQ(call("get_note", {{"id", "algebra"}}).body, "Note not found: algebra");
    // A note whose frontmatter holds only an id gets the title Untitled.
    EXPECT_EQ(call("get_note", {{"id", "new"}}).body["title"], "Untitled");
}

TEST_F(IndexCommands, RefusesMissingAndMistypedArgumentsBeforeRunning) {
    // Each case leaves out or mistypes exactly one argument, and the message names that argument.
    const std::pair<Json, std::string> cases[] = {
        {{{"text", "x"}, {"tags", Json::array()}}, "The command search_notes is missing the argument 'subjects'."},
        {{{"text", 1}, {"tags", Json::array()}, {"subjects", Json::array()}},
         "The argument 'text' of the command search_notes must be a text."},
        {{{"text", ""}, {"tags", {1}}, {"subjects", Json::array()}},
         "The argument 'tags' of the command search_notes must be a list of texts."},
    };
    for (const auto& [args, message] : cases) {
        const Reply reply = call("search_notes", args);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, message);
    }
    const Reply no_id = call("get_note");
    EXPECT_EQ(no_id.status, 400);
    EXPECT_EQ(no_id.body, "The command get_note is missing the argument 'id'.");
}

// A regular file named Documents makes creating the data folder fail. The process must exit
// nonzero, name the step, never reach indexing and never write server.json.
TEST(StartUp, AFailingStepStopsTheProcessNamingIt) {
    TempDir home;
    write_text(home.path() / "Documents", "a file where the Documents folder should be");
    const FailedStart run = run_until_exit(home.path());
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(run.stderr_text.find("Couldn't create the data folder"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stdout_text.find("Indexed"), std::string::npos);
    // server.json is the file the crash test reads for the port and token, so its absence shows
    // the server never announced itself.
    EXPECT_FALSE(fs::exists(home.path() / "Library/Application Support/com.kel-vara.desktop/server.json"));
}

TEST(StartUp, AnUnusableIndexStopsTheProcess) {
    TempDir home;
    // A folder in the place of index.sqlite cannot be opened as the index, so start-up fails at
    // that step.
    fs::create_directories(home.path() / "Library/Application Support/com.kel-vara.desktop/index.sqlite");
    const FailedStart run = run_until_exit(home.path());
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(run.stderr_text.find("Couldn't open the index"), std::string::npos) << run.stderr_text;
}

}  // namespace
}  // namespace duzarer::testing
