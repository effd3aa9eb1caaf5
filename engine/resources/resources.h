#pragma once
// Sprites and audio clips by resource path ("Characters/skin3", "Audio/coin").
// A path names a file under one of the resource folders without its extension: sprites are
// .svg or .png, clips .wav. Loaded once and cached. A missing or unreadable resource is a
// logged error and an empty sprite or clip that draws and plays nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// 100 pixels of a sprite file are one world unit at scale 1.
constexpr float kPixelsPerUnit = 100.0f;

struct SpriteData {
    std::string path;            // resource path, as named in scenes
    std::filesystem::path file;  // the file it came from
    Vec2 size;                   // world units at scale 1; the pivot is the centre
};

// A cheap, copyable reference to loaded sprite data; default-constructed is empty.
class Sprite {
public:
    Sprite() = default;
    explicit Sprite(std::shared_ptr<const SpriteData> data) : data_(std::move(data)) {}
    bool empty() const { return !data_; }
    explicit operator bool() const { return !empty(); }
    const std::string& path() const;
    Vec2 size() const { return data_ ? data_->size : Vec2{}; }
    const SpriteData* data() const { return data_.get(); }
    bool operator==(const Sprite& o) const { return data_ == o.data_; }

private:
    std::shared_ptr<const SpriteData> data_;
};

// Clips keep 16-bit samples, the depth the game's sounds are made at: half the memory of
// floats, and the music alone is tens of megabytes decoded. The mixer converts as it reads.
using AudioSample = std::int16_t;
inline float sampleToFloat(AudioSample s) {
    return float(s) * (1.0f / 32768.0f);  // exact: a power of two
}
// Rounded to the nearest step, clamped to what 16 bits hold; NaN is silence.
AudioSample sampleFromFloat(float v);

struct AudioClipData {
    std::string path;
    std::filesystem::path file;  // empty for an awaited clip (its file is found when it has come)
    // An awaited clip learns these when it is decoded after its file came.
    mutable int sampleRate = 48000;
    mutable int channels = 1;
    // Interleaved; sampleToFloat gives [-1, 1). A clip loaded from a file has none until
    // resources::decode (playing it decodes it): decoded, the game's sounds are megabytes, and a
    // scene names many that its first frame never plays. Written once, under `decoding`.
    mutable std::vector<AudioSample> samples;
    mutable std::size_t fileFrames = 0;  // the frames its file holds, from the header read at load
    mutable std::once_flag decoding;
    // Loaded before its file came (see resources::await): silent until then.
    bool awaited = false;
    float sample(std::size_t i) const { return sampleToFloat(samples[i]); }
    double lengthSeconds() const {
        if (channels <= 0 || sampleRate <= 0) return 0.0;
        if (samples.empty()) return double(fileFrames) / sampleRate;
        return double(samples.size()) / channels / sampleRate;
    }
};

class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::shared_ptr<const AudioClipData> data) : data_(std::move(data)) {}
    bool empty() const { return !data_; }
    explicit operator bool() const { return !empty(); }
    const std::string& path() const;
    double length() const { return data_ ? data_->lengthSeconds() : 0.0; }
    const AudioClipData* data() const { return data_.get(); }
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }

private:
    std::shared_ptr<const AudioClipData> data_;
};

enum class ResourceKind { Sprite, Clip };

namespace resources {
// Loads and find() may run on any thread (scenes load in the background). setFolders and
// folders() belong to the main thread while no load is running.

// Folders searched in order; the first that holds the file wins. Set by the program and tests.
// Setting other folders than the current ones empties the cache.
void setFolders(std::vector<std::filesystem::path> folders);
const std::vector<std::filesystem::path>& folders();

// The file a resource path names, or none when no folder holds it. Logs nothing. Paths that are
// absolute or have a ".." part are refused (none here; an error and an empty result on load).
std::optional<std::filesystem::path> find(ResourceKind kind, std::string_view path);
// A data file named with its extension ("Services/games_catalogue.json") in the first folder
// that holds it; none as for find().
std::optional<std::filesystem::path> findFile(std::string_view relativePath);

Sprite loadSprite(std::string_view path);
// Reads and checks the file's header; the samples wait for decode().
AudioClip loadClip(std::string_view path);
// Decodes a loaded clip's samples once, on the calling thread; later calls return at once.
// Clips made in code, with no file, keep the samples they were given. A file that cannot be read
// any more is a logged error and the clip stays silent. An awaited clip whose file has not come
// yet stays silent and is decoded by a call after it has come.
void decode(const AudioClip& clip);

// decode() spread over calls, for a program with no thread to decode on (a page): a track
// decodes a slice at a time over frames instead of holding up one. Main thread only.
class ClipDecoding {
public:
    explicit ClipDecoding(AudioClip clip);
    ~ClipDecoding();
    ClipDecoding(ClipDecoding&&) noexcept;
    ClipDecoding& operator=(ClipDecoding&&) noexcept;
    // Decodes for about `seconds` (at least a slice). True once done: the clip decoded as
    // decode() would have, or refused with decode()'s error, or nothing to do (decoded
    // already, or an awaited clip whose file has not come).
    bool step(double seconds);
    const AudioClip& clip() const { return clip_; }

private:
    struct State;
    AudioClip clip_;
    std::unique_ptr<State> state_;
    bool done_ = false;
};

// Files that come after the program has started: a page fetches the worlds' sprites and the
// sounds behind its first frame. Named by their path inside a resource folder, with the
// extension ("Audio/coin.wav", "Enemy/boss.svg"). A file has come once a resource folder holds
// it. Until then an awaited clip loads (silent, see decode) and a scene that names an awaited
// sprite waits (SceneManager); an awaited sprite loaded anyway is an error, as a missing one is.
// Replaces the earlier list; an empty list awaits nothing.
void await(std::vector<std::string> files);
// Whether `path` (a resource path, no extension) names an awaited file that has not come yet.
bool awaiting(ResourceKind kind, std::string_view path);
// Whether any awaited file of the kind has not come yet.
bool awaitingAny(ResourceKind kind);
// The resource paths (no extension) of the kind's awaited files that have not come yet.
std::vector<std::string> awaitedPaths(ResourceKind kind);

// Forgets every cached resource (tests that swap folders).
void clearCache();
}  // namespace resources

}  // namespace engine
