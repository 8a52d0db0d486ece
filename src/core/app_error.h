#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace duzarer {

// The one error type of the note, index, bin, asset, export, window and preference
// commands. The page receives only text(): the kind decides how it is worded.
enum class ErrorKind { Io, Yaml, Db, Validation, NotFound, Other };

class AppError : public std::runtime_error {
public:
    AppError(ErrorKind kind, std::string detail);

    static AppError io(std::string detail) { return {ErrorKind::Io, std::move(detail)}; }
    static AppError io(const std::error_code& ec) { return {ErrorKind::Io, describe(ec)}; }
    static AppError io(const std::filesystem::filesystem_error& e) { return io(e.code()); }
    static AppError yaml(std::string detail) { return {ErrorKind::Yaml, std::move(detail)}; }
    static AppError db(std::string detail) { return {ErrorKind::Db, std::move(detail)}; }
    static AppError validation(std::string message) { return {ErrorKind::Validation, std::move(message)}; }
    static AppError not_found(std::string id) { return {ErrorKind::NotFound, std::move(id)}; }
    static AppError other(std::string message) { return {ErrorKind::Other, std::move(message)}; }

    ErrorKind kind() const { return kind_; }
    // What the error carries: the OS message, the id, the sentence...
    const std::string& detail() const { return detail_; }
    // The display text the page shows, e.g. "Note not found: abc".
    std::string text() const { return what(); }

    // The operating system's description of an error code, e.g. "No such file or directory (os error 2)".
    static std::string describe(const std::error_code& ec);

private:
    ErrorKind kind_;
    std::string detail_;
};

} // namespace duzarer
