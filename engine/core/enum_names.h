#pragma once
// Names of an enum's values, for everything that reads or writes a choice as text (scene
// files, the headless summary, the platform's name): specialise once with ENGINE_ENUM_NAMES.
#include <optional>
#include <string_view>
#include <utility>

namespace engine {

template <class E>
struct EnumNames;

#define ENGINE_ENUM_NAMES(E, ...)                                                 \
    template <>                                                                   \
    struct engine::EnumNames<E> {                                                 \
        static constexpr std::pair<std::string_view, E> values[] = {__VA_ARGS__}; \
    }

template <class E>
std::string_view enumName(E value) {
    for (const auto& [name, v] : EnumNames<E>::values)
        if (v == value) return name;
    return "?";
}

// The value of a name, exactly as spelt; none for a name the enum does not list.
template <class E>
std::optional<E> enumValue(std::string_view name) {
    for (const auto& [n, v] : EnumNames<E>::values)
        if (n == name) return v;
    return std::nullopt;
}

}  // namespace engine
