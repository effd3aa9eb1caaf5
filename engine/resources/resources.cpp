#include "engine/resources/resources.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/resources/ogg_reader.h"
#include "engine/resources/png_size.h"
#include "engine/resources/svg_size.h"
#include "engine/resources/wav_reader.h"

namespace engine {

namespace {
const std::string kNoPath;
}

const std::string& Sprite::path() const {
    return data_ ? data_->path : kNoPath;
}
const std::string& AudioClip::path() const {
    return data_ ? data_->path : kNoPath;
}

namespace resources {
namespace {

namespace fs = std::filesystem;

// Scene loading may run on a background thread while the main thread loads too, so the
// folders and both caches sit behind one mutex. Files are read and decoded outside it.
struct Store {
    std::mutex mutex;
    std::vector<fs::path> folders;
    // Bumped whenever the caches are emptied: a load that started before must not put what it
    // found (perhaps in the old folders) into the new cache.
    std::uint64_t generation = 0;
    std::map<std::string, std::shared_ptr<const SpriteData>, std::less<>> sprites;
    std::map<std::string, std::shared_ptr<const AudioClipData>, std::less<>> clips;
    // Awaited files (resource-relative, with extension) that no folder held when last looked
    // at; one that has come leaves the list.
    std::vector<std::string> awaited;

    auto& cache(const SpriteData*) { return sprites; }
    auto& cache(const AudioClipData*) { return clips; }
    void clear() {
        sprites.clear();
        clips.clear();
        ++generation;
    }
};

Store& store() {
    static Store s;
    return s;
}

const char* kindName(ResourceKind kind) {
    return kind == ResourceKind::Sprite ? "sprite" : "audio clip";
}

std::vector<std::string_view> extensions(ResourceKind kind) {
    if (kind == ResourceKind::Sprite) return {".svg", ".png"};  // SVG first: it scales cleanly
    return {".wav", ".ogg"};  // effects are WAV, music Ogg Vorbis: a path names one of them
}

// Scene files name resources, so a path must not reach outside the resource folders.
bool isInsideFolders(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    fs::path p(path);
    if (p.has_root_path()) return false;
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

std::optional<fs::path> findIn(const std::vector<fs::path>& folders, ResourceKind kind,
                               std::string_view path) {
    for (const fs::path& folder : folders) {
        for (std::string_view ext : extensions(kind)) {
            fs::path file = folder / (std::string(path) + std::string(ext));
            std::error_code ec;
            if (fs::is_regular_file(file, ec)) return file;
        }
    }
    return std::nullopt;
}

std::string describe(const std::vector<fs::path>& folders) {
    if (folders.empty()) return "none set";
    std::string out;
    for (const fs::path& f : folders) out += (out.empty() ? "" : ", ") + f.string();
    return out;
}

// Reads up to `limit` bytes of the file.
bool readFile(const fs::path& file, std::string& bytes, std::string& error,
              size_t limit = SIZE_MAX) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    if (limit == SIZE_MAX) {
        // One sized read: music files are megabytes.
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size < 0) {
            error = "cannot read the file";
            return false;
        }
        bytes.resize(std::size_t(size));
        in.read(bytes.data(), size);
        bytes.resize(std::size_t(in.gcount()));
    } else {
        bytes.resize(limit);
        in.read(bytes.data(), std::streamsize(limit));
        bytes.resize(size_t(in.gcount()));
    }
    if (in.bad()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

bool decodeSprite(const fs::path& file, SpriteData& sprite, std::string& error) {
    std::string bytes;
    bool svg = file.extension() == ".svg";
    if (!readFile(file, bytes, error, svg ? SIZE_MAX : kPngHeaderBytes)) return false;
    std::optional<Vec2> pixels = svg ? svgPixelSize(bytes, error) : pngPixelSize(bytes, error);
    if (!pixels) return false;
    sprite.size = *pixels / kPixelsPerUnit;
    return true;
}

bool isOgg(const fs::path& file) {
    return file.extension() == ".ogg";
}

bool readClip(const fs::path& file, AudioClipData& clip, std::string& error) {
    std::string bytes;
    if (!readFile(file, bytes, error)) return false;
    return isOgg(file) ? readOggHeader(bytes, clip, error) : readWavHeader(bytes, clip, error);
}

ResourceKind kindOfFile(std::string_view file) {
    for (std::string_view ext : extensions(ResourceKind::Clip))
        if (file.ends_with(ext)) return ResourceKind::Clip;
    return ResourceKind::Sprite;
}

// Drops the awaited files that have come; true when one that `matches` is still missing.
template <class Match>
bool stillAwaited(Match matches) {
    Store& s = store();
    std::vector<std::string> awaited;
    std::vector<fs::path> folders;
    {
        std::lock_guard lock(s.mutex);
        if (s.awaited.empty()) return false;
        awaited = s.awaited;
        folders = s.folders;
    }
    bool missing = false;
    std::vector<std::string> come;
    for (const std::string& file : awaited) {
        if (!matches(file)) continue;
        bool found = false;
        for (const fs::path& folder : folders) {
            std::error_code ec;
            found = found || fs::is_regular_file(folder / file, ec);
        }
        if (found)
            come.push_back(file);
        else
            missing = true;
    }
    if (!come.empty()) {
        std::lock_guard lock(s.mutex);
        std::erase_if(s.awaited, [&](const std::string& f) {
            return std::find(come.begin(), come.end(), f) != come.end();
        });
    }
    return missing;
}

// The awaited clip before its file has come: silent, with no file, until decode finds it.
std::shared_ptr<const AudioClipData> awaitedClip(std::string_view path) {
    auto data = std::make_shared<AudioClipData>();
    data->path = std::string(path);
    data->awaited = true;
    return data;
}

// Failures are not cached: every load of a missing or broken resource logs again, so each
// scene that names it reports it, and a file that appears later (a regenerated asset) is found.
template <class Data>
std::shared_ptr<const Data> load(ResourceKind kind, std::string_view path,
                                 bool (*decode)(const fs::path&, Data&, std::string&)) {
    Store& s = store();
    // Spawners load their looks in play: a path already loaded (and so already checked) is
    // served before any path or folder list is built.
    {
        std::lock_guard lock(s.mutex);
        auto& cache = s.cache(static_cast<const Data*>(nullptr));
        if (auto it = cache.find(path); it != cache.end()) return it->second;
    }
    if (!isInsideFolders(path)) {
        log::error(str("Refused ", kindName(kind), " path \"", path,
                       "\": resource paths are relative and may not contain \"..\""));
        return nullptr;
    }
    std::vector<fs::path> folders;
    std::uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        auto& cache = s.cache(static_cast<const Data*>(nullptr));
        if (auto it = cache.find(path); it != cache.end()) return it->second;
        folders = s.folders;
        generation = s.generation;
    }
    std::optional<fs::path> file = findIn(folders, kind, path);
    if (!file && kind == ResourceKind::Clip && awaiting(kind, path)) {
        if constexpr (std::is_same_v<Data, AudioClipData>) {
            std::lock_guard lock(s.mutex);
            if (s.generation != generation) return awaitedClip(path);
            return s.clips.try_emplace(std::string(path), awaitedClip(path)).first->second;
        }
    }
    if (!file) {
        log::error(str("No ", kindName(kind), " \"", path, "\" in the resource folders (",
                       describe(folders), ")"));
        return nullptr;
    }
    auto data = std::make_shared<Data>();
    data->path = std::string(path);
    data->file = *file;
    std::string error;
    if (!decode(*file, *data, error)) {
        log::error(str("Cannot load ", kindName(kind), " \"", path, "\" from ", file->string(),
                       ": ", error));
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    if (s.generation != generation) return data;
    // Two threads may have loaded the same path at once: both get the one that was cached first.
    auto& cache = s.cache(static_cast<const Data*>(nullptr));
    return cache.try_emplace(std::string(path), std::move(data)).first->second;
}

}  // namespace

void setFolders(std::vector<fs::path> folders) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.folders == folders) return;  // the same folders keep what was loaded from them
    s.folders = std::move(folders);
    s.clear();
}

const std::vector<fs::path>& folders() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.folders;
}

std::optional<fs::path> find(ResourceKind kind, std::string_view path) {
    if (!isInsideFolders(path)) return std::nullopt;
    std::vector<fs::path> copy;
    {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        copy = s.folders;
    }
    return findIn(copy, kind, path);
}

std::optional<fs::path> findFile(std::string_view relativePath) {
    if (!isInsideFolders(relativePath)) return std::nullopt;
    std::vector<fs::path> copy;
    {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        copy = s.folders;
    }
    for (const fs::path& folder : copy) {
        fs::path file = folder / fs::path(relativePath);
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

Sprite loadSprite(std::string_view path) {
    return Sprite(load<SpriteData>(ResourceKind::Sprite, path, decodeSprite));
}

AudioClip loadClip(std::string_view path) {
    return AudioClip(load<AudioClipData>(ResourceKind::Clip, path, readClip));
}

namespace {

// The file an awaited clip decodes from once it has come; a clip's own otherwise.
fs::path decodeFile(const AudioClipData& d) {
    if (!d.awaited) return d.file;
    if (auto file = find(ResourceKind::Clip, d.path)) return std::move(*file);
    return {};
}

void refused(const AudioClipData& d, const fs::path& file, const std::string& error) {
    log::error(str("Cannot decode audio clip \"", d.path, "\" from ", file.string(), ": ", error));
}

void keepDecoded(const AudioClipData& d, AudioClipData& decoded) {
    if (d.awaited) {
        d.sampleRate = decoded.sampleRate;
        d.channels = decoded.channels;
        d.fileFrames = decoded.samples.size() / std::size_t(std::max(decoded.channels, 1));
    }
    d.samples = std::move(decoded.samples);
}

}  // namespace

void decode(const AudioClip& clip) {
    const AudioClipData* d = clip.data();
    if (!d) return;
    // Played in runs, so the usual case copies nothing: only an awaited clip looks for its file.
    fs::path found;
    if (d->awaited) found = decodeFile(*d);
    const fs::path& file = d->awaited ? found : d->file;
    if (file.empty()) return;
    std::call_once(d->decoding, [d, &file] {
        std::string bytes, error;
        AudioClipData decoded;
        bool ok = readFile(file, bytes, error) && (isOgg(file) ? decodeOgg(bytes, decoded, error)
                                                               : decodeWav(bytes, decoded, error));
        if (!ok) return refused(*d, file, error);
        keepDecoded(*d, decoded);
    });
}

struct ClipDecoding::State {
    fs::path file;
    std::string bytes;
    OggDecoding ogg;
};

ClipDecoding::ClipDecoding(AudioClip clip) : clip_(std::move(clip)) {}
ClipDecoding::~ClipDecoding() = default;
ClipDecoding::ClipDecoding(ClipDecoding&&) noexcept = default;
ClipDecoding& ClipDecoding::operator=(ClipDecoding&&) noexcept = default;

bool ClipDecoding::step(double seconds) {
    const AudioClipData* d = clip_.data();
    if (done_ || !d) return done_ = true;
    const auto start = std::chrono::steady_clock::now();
    auto spent = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (!state_) {
        // Decoded already (decode() was called meanwhile), or its file has not come yet.
        if (!d->samples.empty()) return done_ = true;
        auto s = std::make_unique<State>();
        s->file = decodeFile(*d);
        if (s->file.empty()) return done_ = true;
        std::string error;
        AudioClipData decoded;
        if (!readFile(s->file, s->bytes, error)) {
            refused(*d, s->file, error);
            return done_ = true;
        }
        if (!isOgg(s->file)) {
            // A wave file is a copy: one slice.
            if (decodeWav(s->bytes, decoded, error))
                std::call_once(d->decoding, [&] { keepDecoded(*d, decoded); });
            else
                refused(*d, s->file, error);
            return done_ = true;
        }
        if (!s->ogg.open(s->bytes, error)) {
            refused(*d, s->file, error);
            return done_ = true;
        }
        state_ = std::move(s);
        if (spent() >= seconds) return false;
    }
    // About 40 ms of a track a slice: a fraction of a millisecond to decode on a phone.
    constexpr std::size_t kSliceFrames = 2048;
    while (!state_->ogg.step(kSliceFrames))
        if (spent() >= seconds) return false;
    std::string error;
    AudioClipData decoded;
    if (state_->ogg.finish(decoded, error))
        std::call_once(d->decoding, [&] { keepDecoded(*d, decoded); });
    else
        refused(*d, state_->file, error);
    state_.reset();
    return done_ = true;
}

void await(std::vector<std::string> files) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.awaited = std::move(files);
}

bool awaiting(ResourceKind kind, std::string_view path) {
    return stillAwaited([&](const std::string& file) {
        if (kindOfFile(file) != kind) return false;
        const std::size_t dot = file.rfind('.');
        return dot != std::string::npos && std::string_view(file).substr(0, dot) == path;
    });
}

bool awaitingAny(ResourceKind kind) {
    return stillAwaited([&](const std::string& file) { return kindOfFile(file) == kind; });
}

std::vector<std::string> awaitedPaths(ResourceKind kind) {
    if (!awaitingAny(kind)) return {};
    Store& s = store();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> paths;
    for (const std::string& file : s.awaited)
        if (kindOfFile(file) == kind) paths.push_back(file.substr(0, file.rfind('.')));
    return paths;
}

void clearCache() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.clear();
}

}  // namespace resources
}  // namespace engine
