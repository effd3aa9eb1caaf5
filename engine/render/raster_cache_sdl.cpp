#include "engine/render/raster_cache_sdl.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/resources/resources.h"

namespace engine::raster_cache {
namespace {

namespace fs = std::filesystem;

std::atomic<long long> rasterisedCount{0};

// Set at start-up, before any sprite is drawn.
Released releasedHook = nullptr;

fs::path& builtFolder() {
    static fs::path folder;
    return folder;
}

constexpr std::array<char, 8> kMagic{'R', 'R', 'r', 'a', 's', 't', 'e', '1'};

// What an entry must match to stand for the source file at that size.
struct Header {
    std::array<char, 8> magic = kMagic;
    std::uint64_t sourceBytes = 0;
    std::int64_t sourceTime = 0;  // modification time, in the file clock's ticks
    std::int32_t width = 0, height = 0;
    std::uint64_t checksum = 0;  // of the pixels
};

std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

constexpr std::uint64_t kChecksumStart = 14695981039346656037ull;

// Eight bytes at a time: a damaged entry only has to be noticed, not resisted. Runs on from
// `h`, so pixels may come in parts as long as every part but the last is a multiple of 8.
std::uint64_t checksum(const unsigned char* pixels, std::size_t bytes,
                       std::uint64_t h = kChecksumStart) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        h = (h ^ word) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < bytes; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
    return h;
}

// The entry's name: the path and size hashed, so any resource path makes a plain file name.
fs::path entryFile(const SpriteData& sprite, int width, int height) {
    std::string key = sprite.path + '\n' + std::to_string(width) + 'x' + std::to_string(height);
    char name[32];
    SDL_snprintf(name, sizeof name, "%016llx.rgba", (unsigned long long)fnv(key));
    return folder() / name;
}

bool sourceStamp(const fs::path& file, Header& header) {
    std::error_code ec;
    auto bytes = fs::file_size(file, ec);
    if (ec) return false;
    auto time = fs::last_write_time(file, ec);
    if (ec) return false;
    header.sourceBytes = bytes;
    header.sourceTime = std::int64_t(time.time_since_epoch().count());
    return true;
}

// An entry is named by the size asked for; the picture in it keeps its drawing's proportions
// and may be a little smaller on one side. `exactSize` asks for the size itself.
bool readHeader(std::ifstream& in, const Header& want, Header& got, bool exactSize) {
    if (!in || !in.read(reinterpret_cast<char*>(&got), sizeof got)) return false;
    const bool sized = exactSize ? got.width == want.width && got.height == want.height
                                 : got.width > 0 && got.height > 0 && got.width <= want.width &&
                                       got.height <= want.height;
    return got.magic == want.magic && got.sourceBytes == want.sourceBytes &&
           got.sourceTime == want.sourceTime && sized;
}

SDL_Surface* read(const fs::path& entry, const Header& want) {
    std::ifstream in(entry, std::ios::binary);
    Header got;
    if (!readHeader(in, want, got, false)) return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, got.width, got.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const std::size_t bytes = std::size_t(s->pitch) * std::size_t(s->h);
    auto* pixels = static_cast<unsigned char*>(s->pixels);
    if (!in.read(reinterpret_cast<char*>(pixels), std::streamsize(bytes)) ||
        in.peek() != std::char_traits<char>::eof() || checksum(pixels, bytes) != got.checksum) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// Written beside and renamed into place, so a reader never sees half an entry.
void write(const fs::path& entry, Header header, const SDL_Surface& s) {
    std::error_code ec;
    fs::create_directories(entry.parent_path(), ec);
    const std::size_t bytes = std::size_t(s.pitch) * std::size_t(s.h);
    const auto* pixels = static_cast<const unsigned char*>(s.pixels);
    header.checksum = checksum(pixels, bytes);
    fs::path temporary = entry;
    temporary += ".part";
    // The pixels go in one call: a stream hands them over a few kilobytes at a time, and the
    // page's memory file system grows the file by an eighth on each, copying it every time
    // (a third of a cold start's first frame on a phone).
    std::FILE* out = std::fopen(temporary.string().c_str(), "wb");
    bool written = out && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                   std::fwrite(pixels, 1, bytes, out) == bytes;
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        fs::remove(temporary, ec);
        log::warning(str("Cannot keep a rasterised picture in ", entry.parent_path().string()));
        return;
    }
    // A folder in the entry's place would refuse every rename: each start would rasterise
    // again, unseen.
    if (fs::is_directory(fs::symlink_status(entry, ec))) {
        log::warning(str("The rasterised picture ", entry.string(), " is a folder; replacing it"));
        fs::remove_all(entry, ec);
    }
    fs::rename(temporary, entry, ec);
    if (ec) fs::remove(temporary, ec);
}

SDL_Surface* rasterise(const SpriteData& sprite, int width, int height) {
    SDL_RWops* file = SDL_RWFromFile(sprite.file.string().c_str(), "rb");
    if (!file) return nullptr;
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(file, width, height);
    SDL_RWclose(file);
    if (!picture) return nullptr;
    ++rasterisedCount;
    if (picture->format->format == SDL_PIXELFORMAT_RGBA32) return picture;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(picture);
    return rgba;
}

}  // namespace

fs::path folder() {
    return platform::dataFolder() / "raster-cache";
}

SDL_Surface* load(const SpriteData& sprite, int width, int height) {
    Header want;
    want.width = width;
    want.height = height;
    const bool stamped = sourceStamp(sprite.file, want);
    fs::path entry = stamped ? entryFile(sprite, width, height) : fs::path();
    if (stamped) {
        if (SDL_Surface* cached = read(entry, want)) return cached;
        if (!builtFolder().empty())
            if (SDL_Surface* built = read(builtFolder() / entry.filename(), want)) return built;
    }
    SDL_Surface* picture = rasterise(sprite, width, height);
    if (picture && stamped && picture->w <= width && picture->h <= height) {
        want.width = picture->w;
        want.height = picture->h;
        write(entry, want, *picture);
    }
    return picture;
}

bool stream(const SpriteData& sprite, int width, int height, const Band& band) {
    Header want;
    want.width = width;
    want.height = height;
    if (width <= 0 || height <= 0 || !sourceStamp(sprite.file, want)) return false;
    const fs::path entry = entryFile(sprite, width, height);
    std::ifstream in(entry, std::ios::binary);
    Header got;
    if (!readHeader(in, want, got, true)) {
        if (builtFolder().empty()) return false;
        in = std::ifstream(builtFolder() / entry.filename(), std::ios::binary);
        if (!readHeader(in, want, got, true)) return false;
    }
    constexpr int kBandRows = 64;  // even, so every band but the last is a multiple of 8 bytes
    const int pitch = width * 4;
    std::vector<unsigned char> pixels(std::size_t(pitch) *
                                      std::size_t(std::min(kBandRows, height)));
    std::uint64_t sum = kChecksumStart;
    for (int row = 0; row < height; row += kBandRows) {
        const int rows = std::min(kBandRows, height - row);
        const std::size_t bytes = std::size_t(pitch) * std::size_t(rows);
        if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(bytes))) return false;
        sum = checksum(pixels.data(), bytes, sum);
        if (!band(pixels.data(), row, rows, pitch)) return false;
    }
    return in.peek() == std::char_traits<char>::eof() && sum == got.checksum;
}

void setReleased(Released hook) {
    releasedHook = hook;
}

void released(const SpriteData& sprite, int width, int height) {
    if (!releasedHook) return;
    releasedHook(entryFile(sprite, width, height).filename().string().c_str());
}

void setBuiltFolder(fs::path folder) {
    builtFolder() = std::move(folder);
}

long long rasterised() {
    return rasterisedCount.load();
}

}  // namespace engine::raster_cache
