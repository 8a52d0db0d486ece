/*
 * Sets up the page history from the app state. The author callback reads the settings file again
 * on every call, so a changed name applies to the next commit. The history lives in the parent of
 * the notes folder, is connected to note changes, and is then started.
 */
#include "history/history_setup.h"

#include <ostream>

#include "core/unicode.h"
#include "prefs/preferences.h"

namespace duzarer {

std::string history_author(const std::filesystem::path& settings_file) {
    const auto settings = read_settings_object(settings_file);
    std::string name;
    if (settings) {
        const auto it = settings->find("vederuzo:historyAuthor");
        if (it != settings->end() && it->is_string()) name = it->get<std::string>();
    }
    std::string cleaned;
    for (const char c : name)
        if (c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) cleaned += c;
    cleaned = std::string(trim(cleaned));
    return cleaned.empty() ? std::string("Duzarer") : cleaned;
}

std::unique_ptr<PageHistory> open_page_history(AppState& state, std::ostream& err) {
    const auto data_dir = state.notes_dir.parent_path();
    HistoryOptions options;
    options.author = [settings = state.settings_file] { return history_author(settings); };
    std::unique_ptr<PageHistory> history;
    try {
        history = std::make_unique<PageHistory>(data_dir, std::move(options));
    } catch (const std::exception& e) {
        err << "Page history is off: " << e.what() << std::endl;
        return nullptr;
    }
    state.note_changes = history.get();
    history->start();
    return history;
}

}  // namespace duzarer
