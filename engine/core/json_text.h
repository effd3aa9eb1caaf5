#pragma once
// JSON text parsed by code of the including file's own. nlohmann's parser is a template, so
// every file that parses makes a copy, and a program keeps whichever copy it links first: a
// file optimised in a Debug build (the scene reader, the recording's) would run the
// unoptimised copy of some test. Made for an iterator type private to each including file, the
// parser is compiled with that file's options.
#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine::json_text {
namespace {

// Reads the characters of a text; only what the parser's input needs.
struct Chars {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    const char* at = nullptr;
    reference operator*() const { return *at; }
    Chars& operator++() {
        ++at;
        return *this;
    }
    Chars operator++(int) {
        Chars before = *this;
        ++at;
        return before;
    }
    bool operator==(const Chars& o) const { return at == o.at; }
    bool operator!=(const Chars& o) const { return at != o.at; }
};

// As nlohmann::json::parse(text, callback, allowExceptions).
[[maybe_unused]] nlohmann::json parse(std::string_view text,
                                      const nlohmann::json::parser_callback_t& callback = nullptr,
                                      bool allowExceptions = true) {
    return nlohmann::json::parse(Chars{text.data()}, Chars{text.data() + text.size()}, callback,
                                 allowExceptions);
}

}  // namespace
}  // namespace engine::json_text
