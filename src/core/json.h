#pragma once

#include <nlohmann/json.hpp>

namespace duzarer {
// Objects keep their keys in insertion order: replies have fixed key orders.
using Json = nlohmann::ordered_json;
} // namespace duzarer
