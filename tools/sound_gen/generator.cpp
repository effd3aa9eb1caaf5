/*
 * Takes each catalogue entry through rendering, measuring, checking and writing, so a file is
 * written only after its signal has passed. A failure at any stage makes the final result false
 * but does not stop the loop.
 */
#include "tools/sound_gen/generator.h"

#include <exception>
#include <ostream>
#include <string>

#include "tools/sound_gen/catalogue.h"
#include "tools/sound_gen/sound_check.h"
#include "tools/sound_gen/wav_writer.h"

namespace sound_gen {

bool generateAll(const std::filesystem::path& root, const std::filesystem::path& musicRoot,
                 std::ostream& out, std::ostream& err) {
    bool allWritten = true;
    for (const SoundEntry& entry : catalogue()) {
        std::string path(entry.path);
        Signal s;
        // An exception costs just this entry: it is reported under its path and the next one is
        // tried.
        try {
            s = render(entry);
        } catch (const std::exception& e) {
            err << path << ": " << e.what() << '\n';
            allWritten = false;
            continue;
        }
        Limits limits = limitsFor(entry);
        Measurement m = measure(s);
        std::vector<std::string> found = problems(s, m, limits);
        // The summary is printed before the verdict, so a rejected sound still shows its
        // measurements.
        out << summary(path, s, m, limits.loops) << '\n';
        for (const std::string& problem : found) err << path << ": " << problem << '\n';
        if (!found.empty()) {
            allWritten = false;
            continue;
        }
        std::string error;
        const std::filesystem::path& folder = entry.kind == Kind::Music ? musicRoot : root;
        if (!writeWav(folder / (path + ".wav"), s, error)) {
            err << path << ": " << error << '\n';
            allWritten = false;
        }
    }
    return allWritten;
}

}  // namespace sound_gen
