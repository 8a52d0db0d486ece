#pragma once

#include <sys/types.h>

#include <string>

namespace duzarer {

// Hands a web or mail link to the system, which opens it in the user's browser or mail program.
class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // Starts the opener without waiting for it. Throws AppError::io when it cannot be started.
    virtual void open(const std::string& link) = 0;
};

// Runs one program (found on PATH) with the link as its only argument: no shell, so
// nothing in the link is interpreted. The program is not waited for; a reaper thread
// collects it so no zombie remains.
class ProgramOpener : public SystemOpener {
public:
    explicit ProgramOpener(std::string program) : program_(std::move(program)) {}
    void open(const std::string& link) override;

private:
    std::string program_;
};

// Starts program with one argument, detached from our signal mask and session, and returns
// its process id; a background thread reaps it. Throws AppError::io when it cannot start.
pid_t start_detached(const std::string& program, const std::string& argument);

}  // namespace duzarer
