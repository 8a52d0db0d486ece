#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace duzarer {

// The JSON type a command argument must have. Decoding checks every declared argument
// before the handler runs, so the accessors below never fail for declared names.
enum class ArgType {
    Text,          // string
    OptionalText,  // string or null (may be missing)
    Flag,          // boolean
    Unsigned,      // non-negative integer that fits 64 bits
    TextList,      // array of strings
    Bytes,         // array of integers 0..255
    Object,        // JSON object (decoded further by the handler)
    TextMap,       // object whose values are all strings
    Any,           // anything, including missing (e.g. a progress channel)
};

struct ArgSpec {
    std::string name;
    ArgType type;
};

// Thrown when arguments do not decode; becomes a 400 with its sentence.
struct ArgumentError {
    std::string message;
};

// Checks args against specs; throws ArgumentError naming the argument and the command.
void check_arguments(const std::string& command, const std::vector<ArgSpec>& specs, const Json& args);

class Args {
public:
    explicit Args(const Json& args) : args_(args) {}

    std::string text(const std::string& name) const;
    std::optional<std::string> optional_text(const std::string& name) const;
    bool flag(const std::string& name) const;
    std::uint64_t unsigned_int(const std::string& name) const;
    std::vector<std::string> text_list(const std::string& name) const;
    std::string bytes(const std::string& name) const;
    const Json& json(const std::string& name) const;
    std::vector<std::pair<std::string, std::string>> text_map(const std::string& name) const;

private:
    const Json& args_;
};

} // namespace duzarer
