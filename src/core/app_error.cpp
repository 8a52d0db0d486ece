/*
 * Words an AppError for the page by prefixing the detail according to its kind, and formats OS
 * error codes with their number.
 */
#include "core/app_error.h"

namespace duzarer {
namespace {

std::string display_text(ErrorKind kind, const std::string& detail) {
    switch (kind) {
    case ErrorKind::Io: return "File system error: " + detail;
    case ErrorKind::Yaml: return "Note format error: " + detail;
    case ErrorKind::Db: return "Database error: " + detail;
    case ErrorKind::NotFound: return "Note not found: " + detail;
    case ErrorKind::Validation:
    case ErrorKind::Other: return detail;
    }
    return detail;
}

} // namespace

AppError::AppError(ErrorKind kind, std::string detail)
    : std::runtime_error(display_text(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

std::string AppError::describe(const std::error_code& ec) {
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
    return ec.message();
}

} // namespace duzarer
