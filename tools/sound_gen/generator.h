#pragma once
// Renders, checks and writes every sound in the catalogue under one resources folder.
#include <filesystem>
#include <iosfwd>

namespace sound_gen {

// Writes <root>/<path>.wav for each effect and <musicRoot>/<path>.wav for each music loop (the
// build encodes those to Ogg Vorbis under root), and one summary line per sound to `out`. A
// sound that fails its checks is reported on `err` and not written; the others still are. True
// when every sound was written.
bool generateAll(const std::filesystem::path& root, const std::filesystem::path& musicRoot,
                 std::ostream& out, std::ostream& err);

}  // namespace sound_gen
