/*
 * Starts a program found on PATH with one argument and does not wait for it. posix_spawnp does the
 * start. The child gets an empty signal mask, default handling for SIGINT, SIGTERM and SIGPIPE, a
 * session of its own, and /dev/null as standard input. A detached thread waits on the child's
 * process id so it does not stay a zombie. ProgramOpener passes its stored program name and the
 * link to start_detached.
 */
#include "platform/system_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "core/app_error.h"

// Passed to posix_spawnp so the child gets this process's environment variables unchanged.
extern char** environ;

namespace duzarer {
namespace {

// Owns the spawn attributes and file actions for the length of one posix_spawnp call.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // Copying is deleted because two copies would each destroy the same attribute and action
    // objects.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

pid_t start_detached(const std::string& program, const std::string& argument) {
    SpawnSetup setup;
    // The server blocks SIGINT and SIGTERM in every thread; the child must not inherit that,
    // nor our terminal's session, nor our standard input.
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGINT);
    sigaddset(&default_signals, SIGTERM);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &default_signals);
    // Without these flags posix_spawnp ignores the mask and default sets above. POSIX_SPAWN_SETSID
    // detaches the child from the terminal's session.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);

    // posix_spawnp takes non-const char* arguments, so mutable copies are made. They must outlive
    // the call.
    std::string program_arg = program;
    std::string link_arg = argument;
    std::vector<char*> argv = {program_arg.data(), link_arg.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    // posix_spawnp reports failure as its return value, not through errno.
    if (rc != 0) throw AppError::io(std::error_code(rc, std::system_category()));

    std::thread([pid] {
        int status = 0;
        // Retries only when a signal interrupts the wait. Any other failure, or the child's exit,
        // ends the thread.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

void ProgramOpener::open(const std::string& link) { start_detached(program_, link); }

}  // namespace duzarer
