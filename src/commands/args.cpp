/*
 * Checks a command's JSON arguments against its declared specs, then reads them out through typed
 * accessors. check_arguments runs first and throws ArgumentError with a sentence naming the
 * argument, the command and the expected type. The Args accessors then convert without checking
 * again, relying on that earlier pass. Args keeps only a reference to the arguments object, so it
 * must not outlive it.
 */
#include "commands/args.h"

namespace duzarer {
namespace {

// Gives the wording for the error sentence, e.g. Flag yields "must be true or false."; the return
// after the switch covers a value outside the enum.
const char* describe(ArgType type) {
    switch (type) {
    case ArgType::Text: return "a text";
    case ArgType::OptionalText: return "a text or null";
    case ArgType::Flag: return "true or false";
    case ArgType::Unsigned: return "a whole number of zero or more";
    case ArgType::TextList: return "a list of texts";
    case ArgType::Bytes: return "a list of bytes (numbers 0 to 255)";
    case ArgType::Object: return "an object";
    case ArgType::TextMap: return "an object of text values";
    case ArgType::Any: return "any value";
    }
    return "a value";
}

bool matches(ArgType type, const Json& v) {
    switch (type) {
    case ArgType::Text: return v.is_string();
    case ArgType::OptionalText: return v.is_string() || v.is_null();
    case ArgType::Flag: return v.is_boolean();
    // A negative integer is rejected: -1 is an integer but fails the >= 0 test, while a
    // non-negative one passes whether the JSON stores it as signed or unsigned.
    case ArgType::Unsigned: return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
    case ArgType::TextList:
        if (!v.is_array()) return false;
        for (const auto& e : v)
            if (!e.is_string()) return false;
        return true;
    // Only unsigned numbers pass, so -1, 2.5 and 256 all fail, which lets bytes cast each element
    // to char without a range check.
    case ArgType::Bytes:
        if (!v.is_array()) return false;
        for (const auto& e : v)
            if (!e.is_number_unsigned() || e.get<std::uint64_t>() > 255) return false;
        return true;
    case ArgType::Object: return v.is_object();
    case ArgType::TextMap:
        if (!v.is_object()) return false;
        for (const auto& [k, e] : v.items())
            if (!e.is_string()) return false;
        return true;
    case ArgType::Any: return true;
    }
    return false;
}

} // namespace

void check_arguments(const std::string& command, const std::vector<ArgSpec>& specs, const Json& args) {
    if (!args.is_object()) {
        throw ArgumentError{"The command " + command + " expects its arguments as a JSON object."};
    }
    for (const auto& spec : specs) {
        const auto it = args.find(spec.name);
        if (it == args.end()) {
            // A missing OptionalText or Any argument is allowed, and every other type must be
            // present; arguments not named in specs are never looked at.
            if (spec.type == ArgType::OptionalText || spec.type == ArgType::Any) continue;
            throw ArgumentError{"The command " + command + " is missing the argument '" + spec.name + "'."};
        }
        if (!matches(spec.type, *it)) {
            throw ArgumentError{"The argument '" + spec.name + "' of the command " + command + " must be " +
                                describe(spec.type) + "."};
        }
    }
}

std::string Args::text(const std::string& name) const { return args_.at(name).get<std::string>(); }

std::optional<std::string> Args::optional_text(const std::string& name) const {
    const auto it = args_.find(name);
    // Missing and null both give nullopt, matching what check_arguments lets through.
    if (it == args_.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

bool Args::flag(const std::string& name) const { return args_.at(name).get<bool>(); }

std::uint64_t Args::unsigned_int(const std::string& name) const { return args_.at(name).get<std::uint64_t>(); }

std::vector<std::string> Args::text_list(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& e : args_.at(name)) out.push_back(e.get<std::string>());
    return out;
}

std::string Args::bytes(const std::string& name) const {
    const auto& array = args_.at(name);
    std::string out;
    out.reserve(array.size());
    // Each element becomes one char, e.g. [0, 255] gives a two-byte string.
    for (const auto& e : array) out.push_back(static_cast<char>(e.get<std::uint64_t>()));
    return out;
}

const Json& Args::json(const std::string& name) const {
    // A missing Any argument has nothing to refer to, so a reference to this static null is
    // returned; it lives for the whole run, so the reference stays valid.
    static const Json null_value;
    const auto it = args_.find(name);
    return it == args_.end() ? null_value : *it;
}

std::vector<std::pair<std::string, std::string>> Args::text_map(const std::string& name) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [k, v] : args_.at(name).items()) out.emplace_back(k, v.get<std::string>());
    return out;
}

} // namespace duzarer
