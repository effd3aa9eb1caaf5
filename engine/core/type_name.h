#pragma once
#include <string>
#include <typeinfo>

namespace engine {
// The class name of a type without its namespaces ("game::Score" -> "Score").
std::string shortTypeName(const std::type_info& type);
}  // namespace engine
