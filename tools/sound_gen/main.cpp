// sound_gen OUTPUT_FOLDER [MUSIC_FOLDER]: synthesises every game sound into
// OUTPUT_FOLDER/Audio/*.wav, the music loops into MUSIC_FOLDER/Audio/*.wav when it is given (the
// build encodes those to Ogg Vorbis, so the resource folder holds one file per sound).
// Nothing is read or downloaded and every random choice has a fixed seed, so two builds write
// the same bytes. The build runs it (sounds.cmake); to add a sound, see catalogue.cpp.
#include <iostream>
#include <string_view>

#include "tools/sound_gen/generator.h"

int main(int argc, char** argv) {
    bool help = argc >= 2 && std::string_view(argv[1]) == "--help";
    if (argc < 2 || argc > 3 || help || std::string_view(argv[1]).empty() ||
        (argc == 3 && std::string_view(argv[2]).empty())) {
        std::cerr << "usage: sound_gen OUTPUT_FOLDER [MUSIC_FOLDER]\n"
                     "Writes the game's sounds as OUTPUT_FOLDER/<resource path>.wav, the music\n"
                     "loops under MUSIC_FOLDER instead when it is given.\n";
        return help ? 0 : 2;
    }
    const char* music = argc == 3 ? argv[2] : argv[1];
    return sound_gen::generateAll(argv[1], music, std::cout, std::cerr) ? 0 : 1;
}
