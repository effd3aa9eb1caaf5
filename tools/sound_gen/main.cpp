// sound_gen OUTPUT_FOLDER: synthesises every game sound into OUTPUT_FOLDER/Audio/*.wav.
// Nothing is read or downloaded and every random choice has a fixed seed, so two builds write
// the same bytes. The build runs it (sounds.cmake); to add a sound, see catalogue.cpp.
#include <iostream>
#include <string_view>

#include "tools/sound_gen/generator.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]).empty()) {
        std::cerr << "usage: sound_gen OUTPUT_FOLDER\n"
                     "Writes the game's sounds as OUTPUT_FOLDER/<resource path>.wav.\n";
        return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
    }
    return sound_gen::generateAll(argv[1], std::cout, std::cerr) ? 0 : 1;
}
