#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sqlite.h"
#include "notes/note.h"

namespace duzarer {

// Every value the index writes for one note, worked out before any statement runs, so that
// a scan can prepare rows on several threads and leave only the writing to the connection.
struct NoteRow {
    Frontmatter meta;
    std::string path;
    std::string title_lower;
    std::string subject_lower;
    std::string tags_json;
    std::string created_at;                                 // normalised
    std::string updated_at;                                 // normalised
    std::vector<std::pair<std::string, std::string>> tags;  // non-blank tags trimmed, and lower-cased
    std::string search_tags;                                // the lower-cased tags joined for the search table
    std::vector<std::string> links;                         // "duzarer://" targets, own id included
    std::vector<std::string> attachments;                   // asset references
    std::string title_words;                                // the title for the full-text table
    std::string body_words;                                 // the body's words (body_words)
    std::string packed_body_words;                          // the same packed (pack_words)
    std::string summary;                                    // the note's summary as the listing sends it
    std::string graph_node;                                 // the note's node of the link graph, as JSON
};

// The row of a note read from path. Notebooks keep no links and no attachments.
NoteRow make_note_row(Frontmatter meta, std::string path, std::string_view body);

// Writes and removes a note's rows in every table, with statements prepared once per
// connection. The caller holds the index lock.
class NoteRowWriter {
public:
    explicit NoteRowWriter(Database& db);
    // clear_old: whether the id may have rows already, which are replaced.
    void write(const NoteRow& row, bool clear_old);
    void remove(const std::string& id);

private:
    static Statement& fresh(Statement& statement);
    void remove_references(const std::string& id);
    Statement& upsert_;
    Statement& delete_tags_;
    Statement& insert_tag_;
    Statement& upsert_search_;
    Statement& select_refs_;
    Statement& delete_refs_;
    Statement& insert_refs_;
    Statement& delete_link_;
    Statement& insert_link_;
    Statement& delete_summary_;
    Statement& delete_summary_of_;
    Statement& insert_summary_;
    Statement& delete_graph_;
    Statement& delete_graph_of_;
    Statement& insert_graph_;
    Statement& delete_note_;
    Statement& delete_search_;
    Statement& delete_text_;
    Statement& delete_text_of_;
    Statement& insert_text_;
    Statement& delete_title_;
    Statement& delete_title_of_;
    Statement& insert_title_;
    Statement& delete_words_;
    Statement& delete_words_of_;
    Statement& insert_words_;
};

// The rows of every note, emptied for a full rebuild, and the secondary indexes, which a
// full rebuild drops while it fills the tables and then makes anew, since building an index
// from all rows at once costs less than growing it row by row.
void clear_note_rows(Database& db);
void drop_secondary_indexes(Database& db);
void create_secondary_indexes(Database& db);

// Line feeds separate the items of the kept link and attachment lists: neither a link
// target nor an asset reference can hold white space.
std::string join_lines(const std::vector<std::string>& items);
std::vector<std::string> split_lines(std::string_view text);

}  // namespace duzarer
