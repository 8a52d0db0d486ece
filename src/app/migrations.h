#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>

namespace duzarer {

// One-time migrations of older installations into the current folder layout. Each records
// its completion with a marker file in the application-data folder; one that fails writes
// no marker and runs again, in full, at the next start. Copies never overwrite, so a rerun
// only adds what is still missing. Failures throw AppError.

// Copies the source folder into the destination, recursively, skipping files that already
// exist there and entries that are neither files nor folders. Returns the files copied.
std::size_t copy_tree(const std::filesystem::path& source, const std::filesystem::path& destination);

// Carries the previous identifier's application-data folder (a sibling named
// riz.irerorod.uvi) into this one, leaving the old index behind.
std::size_t carry_over_previous(const std::filesystem::path& app_data_dir);

// Copies notes and backgrounds from the application-data folder into the data folder and
// renames the old folders with the suffix "-moved-to-documents".
std::size_t move_to_documents(const std::filesystem::path& app_data_dir, const std::filesystem::path& data_dir);

// Copies the legacy com.notes.app/notes folder into an empty notes folder.
std::size_t migrate_legacy_notes(const std::filesystem::path& app_data_dir, const std::filesystem::path& notes_dir);

// The three start-up steps: run one migration and print its line; never throw.
void run_carry_over_step(const std::filesystem::path& app_data_dir, std::ostream& out, std::ostream& err);
void run_move_to_documents_step(const std::filesystem::path& app_data_dir, const std::filesystem::path& data_dir,
                                std::ostream& out, std::ostream& err);
void run_legacy_notes_step(const std::filesystem::path& app_data_dir, const std::filesystem::path& notes_dir,
                           std::ostream& out, std::ostream& err);

}  // namespace duzarer
