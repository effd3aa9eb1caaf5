#pragma once
// Rasterised SVG sprites kept on disk, so that a second start draws its first frame without
// rasterising again. One file per sprite and size in the data folder's "raster-cache" folder,
// keyed by the sprite's resource path and the size; inside, the source file's size and
// modification time and a checksum of the pixels. An entry that is missing, stale (the SVG
// changed) or damaged is rasterised again and rewritten. Deleting the folder clears it.
// Backend header: only SDL backend files include it.
#include <filesystem>
#include <functional>

struct SDL_Surface;

namespace engine {

struct SpriteData;

namespace raster_cache {

// The SVG's picture at `width` × `height` pixels as a new 32-bit RGBA surface (caller frees
// it), from the cache when it holds a fresh entry, else rasterised and written to the cache.
// Null with SDL_image's error set when the file cannot be rasterised.
SDL_Surface* load(const SpriteData& sprite, int width, int height);

// A fresh entry's pixels handed over in bands of whole rows (RGBA32, `pitch` bytes a row), so
// that a big picture reaches its texture without a second whole copy in memory. False when
// there is no fresh entry, or when it proved damaged (some bands may have been handed over).
using Band = std::function<bool(const void* pixels, int firstRow, int rows, int pitch)>;
bool stream(const SpriteData& sprite, int width, int height, const Band& band);

// How many pictures this process has rasterised (tests: a second load reads the cache).
long long rasterised();

// The folder the entries live in (platform::dataFolder() / "raster-cache").
std::filesystem::path folder();

// A page keeps its entries apart from its memory once their pictures are textures, and puts
// one back when the canvas lets its picture go; the desktop sets none and keeps every file.
// Called with the entry's file name (in folder()), on the drawing thread.
using Released = void (*)(const char* entryName);
void setReleased(Released hook);
// The canvas let go of this picture (unused for a while): the hook hears of it, if any.
void released(const SpriteData& sprite, int width, int height);

// Entries the build made for the window's default size, read (never written) when the data
// folder holds no fresh one, so that a first start draws without rasterising. Empty for none.
void setBuiltFolder(std::filesystem::path builtFolder);

}  // namespace raster_cache
}  // namespace engine
