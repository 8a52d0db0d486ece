/*
 * Checks how export file names are made from note titles and how exports land in a downloads
 * folder. clean_export_name turns a title into a file-name stem, and export_destination_in adds
 * the extension and the first free numbered suffix. The .doc and Markdown exports build on both.
 * Unreadable or headerless notes must fail with AppError.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/app_error.h"
#include "core/files.h"
#include "exports/export_destination.h"
#include "exports/exports.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

TEST(ExportName, CleansRefusedCharactersBlanksAndDots) {
    struct Case {
        std::string title;
        std::string expected;
    };
    // The cases show the order of work. Refused and control characters become one underscore each.
    // Blanks are then trimmed from both ends, then dots, one pass each. So ". . ." loses only its
    // end dots and keeps " . ", while "  ..hidden..  " becomes "hidden". An empty result becomes
    // "note".
    const Case cases[] = {
        {"My notes", "My notes"},
        {"///.", "___"},
        {"a/b:c*d?e\"f<g>h|i\\j", "a_b_c_d_e_f_g_h_i_j"},
        {"  ..hidden..  ", "hidden"},
        {". . .", " . "},
        {"", "note"},
        {"   ", "note"},
        {"...", "note"},
        {"\xc2\xa0 spaced \xe3\x80\x80", "spaced"},  // no-break and ideographic spaces count as blanks
        {"tab\there\x7f", "tab_here_"},
        {"\xc2\x85line", "_line"},  // U+0085 is a control character
        {"Ünïcødé ✓", "Ünïcødé ✓"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_export_name(c.title), c.expected) << c.title;
}

TEST(ExportName, KeepsTheFirst120Characters) {
    const std::string long_title(300, 'x');
    // With one-byte characters the 120-character cap is what cuts.
    EXPECT_EQ(clean_export_name(long_title), std::string(120, 'x'));

    // 120 letters of two bytes each still fit a Linux file name...
    std::string greek;
    for (int i = 0; i < 300; ++i) greek += "λ";
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "λ";
    // At 120 letters of two bytes the name would be 240 bytes. The 200-byte cap wins, and cutting
    // at whole characters keeps 100 letters.
    EXPECT_EQ(clean_export_name(greek), expected);  // ...only within 200 bytes, cut at a whole character
}

TEST(ExportDestination, PicksTheFirstFreeNumberedName) {
    TempDir temp;
    const auto downloads = temp.path() / "Downloads";  // created on first use
    auto place = [&](const std::string& title) {
        const auto path = export_destination_in(downloads, title, "pdf");
        write_file_atomically(path, "x");
        return path.filename().string();
    };
    EXPECT_EQ(place("My notes"), "My notes.pdf");
    // The plain stem is used first, then (1), (2) and so on. A title that cleans to the same stem,
    // like " My notes. ", joins the same sequence.
    EXPECT_EQ(place("My notes"), "My notes (1).pdf");
    EXPECT_EQ(place("My notes"), "My notes (2).pdf");
    EXPECT_EQ(place(" My notes. "), "My notes (3).pdf");
    EXPECT_EQ(place(""), "note.pdf");
    // Numbering is per extension: no .md file exists yet, so the plain name is free.
    EXPECT_EQ(export_destination_in(downloads, "My notes", "md").filename(), "My notes.md");

    // A dangling link takes a name as much as a file does.
    std::filesystem::create_symlink(temp.path() / "gone", downloads / "Linked.doc");
    // The taken check looks at the directory entry itself, not at what a link points to.
    EXPECT_EQ(export_destination_in(downloads, "Linked", "doc").filename(), "Linked (1).doc");
}

TEST(WordExport, WritesTheWordHtmlLayoutWithAnEscapedTitle) {
    TempDir temp;
    const auto path = export_doc_to(temp.path(), "Q&A <draft> \"v2\"", "<p>Fish &amp; <b>chips</b></p>");
    // The title is cleaned for the file name but HTML-escaped inside the title element, while the
    // body is written exactly as given.
    EXPECT_EQ(path.filename(), "Q&A _draft_ _v2_.doc");
    EXPECT_EQ(read_file(path),
              "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
              "xmlns:w=\"urn:schemas-microsoft-com:office:word\" xmlns=\"http://www.w3.org/TR/REC-html40\">\n"
              "<head><meta charset=\"utf-8\"><title>Q&amp;A &lt;draft&gt; \"v2\"</title>\n"
              "<style>body{font-family:Calibri,Segoe UI,sans-serif;line-height:1.5;}table{border-collapse:collapse;}"
              "td,th{border:1px solid #cbd5e1;padding:4pt 6pt;}pre,code{font-family:Consolas,monospace;}"
              "blockquote{border-left:3pt solid #cbd5e1;margin-left:0;padding-left:9pt;color:#475569;}"
              "</style></head>\n<body><p>Fish &amp; <b>chips</b></p></body></html>");

    const auto empty = export_doc_to(temp.path(), "Q&A <draft> \"v2\"", "");
    // A second export under the same title takes the next numbered name, and an empty body still
    // gives a complete document.
    EXPECT_EQ(empty.filename(), "Q&A _draft_ _v2_ (1).doc");
    const std::string text = read_file(empty);
    EXPECT_TRUE(text.ends_with("<body></body></html>"));
}

TEST(MarkdownExport, CopiesTheNoteFileByteForByte) {
    TempDir temp;
    const auto note = temp.path() / "n.md";
    const std::string text = "---\nid: n\ntitle: 'Plan: A/B'\n---\nBody with\r\nodd line ends\n\n";
    write_file_atomically(note, text);
    const auto first = export_note_file_to(temp.path() / "Downloads", note);
    const auto second = export_note_file_to(temp.path() / "Downloads", note);
    // The name comes from the title in the note's header, not from its file name. The bytes, CR LF
    // included, are copied unchanged.
    EXPECT_EQ(first.filename(), "Plan_ A_B.md");
    EXPECT_EQ(second.filename(), "Plan_ A_B (1).md");
    EXPECT_EQ(read_file(first), text);
    EXPECT_EQ(read_file(second), text);

    write_file_atomically(note, "---\nid: n\ntitle: ''\n---\n");
    EXPECT_EQ(export_note_file_to(temp.path() / "Downloads", note).filename(), "note.md");

    write_file_atomically(note, "no header");
    // A file without a header, one with an invalid UTF-8 byte after its header, and a missing file
    // are all refused. The encoding failure is reported with the Io error kind.
    EXPECT_THROW(export_note_file_to(temp.path() / "Downloads", note), AppError);
    write_file_atomically(note, "---\nid: n\n---\n\xff");
    try {
        export_note_file_to(temp.path() / "Downloads", note);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }
    EXPECT_THROW(export_note_file_to(temp.path() / "Downloads", temp.path() / "gone.md"), AppError);
}

}  // namespace
}  // namespace duzarer::testing
