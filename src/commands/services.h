#pragma once

namespace duzarer {

// Platform services behind small interfaces; each is defined by the folder that owns it.
class WindowService;  // shell/: windows of our own, PDF printing (absent in serve mode)
class LaunchAtLogin;  // platform/: per-user login item
class SystemOpener;   // platform/: hands web and mail links to the system
class UpdaterState;   // updater/: the update check's state under its own lock
class PageHistory;    // history/: the notes folder's git history (absent when it could not open)

// What the shell hands to handlers besides AppState. A null member means the service
// does not exist in this run mode; handlers answer with a plain sentence then.
class Services {
public:
    WindowService* windows = nullptr;
    LaunchAtLogin* autostart = nullptr;
    SystemOpener* opener = nullptr;
    UpdaterState* updater = nullptr;
    PageHistory* history = nullptr;
};

} // namespace duzarer
