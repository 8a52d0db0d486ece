#pragma once

#include <filesystem>

namespace duzarer {

// What the app itself just did to a file in the notes folder.
enum class NoteChange {
    Saved,     // written by a save; the file holds the new text
    Deleting,  // about to move to the Recycle Bin; the file still holds its last text
    Restored,  // moved back from the Recycle Bin
};

// Told of the changes the app makes to note files, on the thread that makes them. A listener
// returns at once: it may read the file, but never waits for slow work.
class NoteChangeListener {
public:
    virtual ~NoteChangeListener() = default;
    virtual void note_changed(const std::filesystem::path& file, NoteChange change) = 0;
};

}  // namespace duzarer
