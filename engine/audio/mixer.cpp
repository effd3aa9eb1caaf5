#include "engine/audio/mixer.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/engine.h"

namespace engine {
namespace {

bool playable(const AudioClip& clip) {
    const AudioClipData* d = clip.data();
    return d && d->channels > 0 && d->sampleRate > 0 &&
           d->samples.size() >= std::size_t(d->channels);
}

#ifdef __EMSCRIPTEN__
// A browser page has no threads (its std::async never returns): it decodes in the frame.
constexpr bool kDecodingThreads = false;
#else
constexpr bool kDecodingThreads = true;
#endif

// A decoding thread yields to the frames on a busy machine: the track waits, the picture
// does not. (Linux gives each thread its own nice value.)
void backgroundPriority() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, 0, 10);
#endif
}

// Samples are interleaved and an incomplete last frame is dropped: 5 stereo samples make 2 frames.
// Needs channels above 0.
std::size_t frameCount(const AudioClipData& d) {
    return d.samples.size() / std::size_t(d.channels);
}

}  // namespace

// Room for every source a scene plays through and the one-shots each overlaps, so that a sound
// started in play allocates nothing: a scene has a few dozen sources, and a one-shot lasts
// well under a second while the busiest source starts a few a second.
namespace {
// Reserved room, not limits: past these counts the vectors simply grow.
constexpr std::size_t kSources = 128;
constexpr std::size_t kOneShotsPerSource = 16;
}  // namespace

Mixer::Mixer(Engine&) : threads_(kDecodingThreads) {
    sources_.reserve(kSources);
}

// Closing first ends the callbacks before the members they use are destroyed.
Mixer::~Mixer() {
    closeDevice();
}

// --- Mixing ---

void Mixer::mixVoice(Voice& v, float gain, double rate, float* out, int frames) {
    if (!v.playing) return;
    const AudioClipData& d = *v.clip.data();
    const std::size_t length = frameCount(d);
    const double end = double(length);
    // Clip frames per output frame: a 24000 Hz clip at rate 1 moves 0.5, so each of its frames
    // spans two output frames.
    const double step = rate * d.sampleRate / kSampleRate;
    if (gain <= 0) {
        // Silent voices keep their place without reading a sample.
        v.position += step * frames;
        // One jump may pass the end several times over, so a loop takes the remainder: position
        // 250 in a 100-frame clip becomes 50.
        if (v.position >= end) {
            if (v.loop)
                v.position = std::fmod(v.position, end);
            else
                v.playing = false;
        }
        return;
    }
    const std::size_t channels = std::size_t(d.channels);
    const std::size_t right = channels >= 2 ? 1 : 0;  // mono goes to both sides
    const AudioSample* samples = d.samples.data();
    for (int f = 0; f < frames; ++f) {
        // Linear interpolation between neighbouring frames: position 2.25 gives i = 2 and t =
        // 0.25, a quarter of the way from frame 2 to frame 3.
        const auto i = std::size_t(v.position);
        const auto t = float(v.position - double(i));
        // Past the last frame comes the first one of a loop, so a loop wraps without a gap.
        const std::size_t j = i + 1 < length ? i + 1 : (v.loop ? 0 : i);
        const AudioSample* a = samples + i * channels;
        const AudioSample* b = samples + j * channels;
        const float al = sampleToFloat(a[0]), bl = sampleToFloat(b[0]);
        const float ar = sampleToFloat(a[right]), br = sampleToFloat(b[right]);
        out[2 * f] += gain * (al + (bl - al) * t);
        out[2 * f + 1] += gain * (ar + (br - ar) * t);
        v.position += step;
        if (v.position >= end) {
            if (!v.loop) {
                v.playing = false;
                return;
            }
            v.position = std::fmod(v.position, end);
        }
    }
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, std::size_t(frames) * kOutputChannels * sizeof(float));
    mixOnto(out, frames);
}

void Mixer::mixOnto(float* out, int frames) {
    float* const last = out + std::size_t(frames) * kOutputChannels;
    std::lock_guard lock(mutex_);
    for (Source& s : sources_) {
        const float gain = s.settings.mute ? 0.0f : s.settings.volume;
        const double rate = std::max(s.settings.pitch, 0.0f);
        mixVoice(s.main, gain, rate, out, frames);
        for (Voice& v : s.oneShots) mixVoice(v, gain * v.scale, rate, out, frames);
    }
    if (muted_)
        std::memset(out, 0, std::size_t(last - out) * sizeof(float));
    else
        for (float* p = out; p != last; ++p) *p = std::clamp(*p, -1.0f, 1.0f);
}

void Mixer::endFrame(Engine& engine) {
    dropFinished();
    if (waiting_) startWaiting();
    if (device_) return;
    headlessCarry_ += double(engine.clock().unscaledStep()) * kSampleRate;
    const auto frames = int(std::floor(headlessCarry_));
    headlessCarry_ -= frames;
    if (frames <= 0) return;
    if (!headlessCapture_) {
        advance(frames);
        return;
    }
    const std::size_t keep = std::size_t(kHeadlessKeepSeconds) * kSampleRate * kOutputChannels;
    // Room for the most the capture holds (twice what it keeps, and a second more) at once,
    // so capturing allocates nothing after its first frame.
    const std::size_t most = 2 * keep + std::size_t(kSampleRate) * kOutputChannels;
    if (headless_.capacity() < most) headless_.reserve(most);
    if (headless_.size() > 2 * keep)
        headless_.erase(headless_.begin(), headless_.end() - std::ptrdiff_t(keep));
    const std::size_t start = headless_.size();
    headless_.resize(start + std::size_t(frames) * kOutputChannels);  // silence to mix onto
    mixOnto(headless_.data() + start, frames);
}

void Mixer::advance(int frames) {
    std::lock_guard lock(mutex_);
    for (Source& s : sources_) {
        const double rate = std::max(s.settings.pitch, 0.0f);
        // The null output is fine because a gain of 0 makes mixVoice return before it writes.
        mixVoice(s.main, 0, rate, nullptr, frames);
        for (Voice& v : s.oneShots) mixVoice(v, 0, rate, nullptr, frames);
    }
}

void Mixer::dropFinished() {
    std::lock_guard lock(mutex_);
    for (Source& s : sources_) std::erase_if(s.oneShots, [](const Voice& v) { return !v.playing; });
}

bool Mixer::decodingNow(const AudioClip& clip) const {
    return std::any_of(decoding_.begin(), decoding_.end(),
                       [&clip](const auto& entry) { return entry.first == clip; }) ||
           std::any_of(sliced_.begin(), sliced_.end(),
                       [&clip](const auto& slices) { return slices.clip() == clip; });
}

void Mixer::startWaiting() {
    std::erase_if(decoding_, [](auto& entry) {
        return entry.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The frame's share of the slices, first come first decoded.
    const auto start = std::chrono::steady_clock::now();
    auto left = [&] {
        return kDecodeSliceSeconds -
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (!sliced_.empty() && left() > 0) {
        if (!sliced_.front().step(left())) break;
        sliced_.erase(sliced_.begin());
    }
    toStart_.clear();
    {
        std::lock_guard lock(mutex_);
        for (const Source& s : sources_)
            if (s.main.waiting && !decodingNow(s.main.clip) &&
                std::find(toStart_.begin(), toStart_.end(), s.main.clip) == toStart_.end())
                toStart_.push_back(s.main.clip);
    }
    // Awaited clips whose file has come decode here, outside the lock, as in play(); without
    // threads, a slice at a time from here on.
    for (const AudioClip& clip : toStart_) {
        if (threads_ || !device_) {
            resources::decode(clip);
            continue;
        }
        resources::ClipDecoding slices(clip);
        if (!slices.step(std::max(left(), 0.0))) sliced_.push_back(std::move(slices));
    }
    std::lock_guard lock(mutex_);
    waiting_ = !sliced_.empty();
    for (Source& s : sources_) {
        if (!s.main.waiting || decodingNow(s.main.clip)) {
            waiting_ = waiting_ || s.main.waiting;
            continue;
        }
        s.main.playing = playable(s.main.clip);
        s.main.waiting = !s.main.playing && s.main.clip.data() && s.main.clip.data()->awaited;
        waiting_ = waiting_ || s.main.waiting;
    }
}

void Mixer::setMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

bool Mixer::isMuted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

int Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Source& s : sources_) {
        count += s.main.playing ? 1 : 0;
        // Ended one-shots stay in the list until dropFinished, so the flag is checked rather than
        // the size.
        count += int(std::count_if(s.oneShots.begin(), s.oneShots.end(),
                                   [](const Voice& v) { return v.playing; }));
    }
    return count;
}

// --- Device ---

void Mixer::deviceFill(void* self, float* out, int frames) {
    static_cast<Mixer*>(self)->mix(out, frames);
}

bool Mixer::openDevice() {
    if (device_) return true;
    std::string error;
    // The callback may run before device_ is assigned, so mix() must not depend on that member.
    device_ = audio_backend::AudioDevice::open(kSampleRate, &Mixer::deviceFill, this, error);
    if (!device_) {
        log::warning(str("No audio output (", error, "); the game runs on without sound"));
        return false;
    }
    log::info(str("Audio output through ", device_->name()));
    return true;
}

// Never call this with mutex_ held: closing waits for a running callback, which may itself be
// waiting for that mutex in mix().
void Mixer::closeDevice() {
    device_.reset();
}

void Mixer::deviceLost() {
    log::info("The audio output device went away; opening the default one again");
    // Must come first, since openDevice returns at once while device_ is set.
    closeDevice();
    openDevice();
}

// --- Source records ---

Mixer::Source* Mixer::find(SourceId id) {
    auto it = std::lower_bound(sources_.begin(), sources_.end(), id,
                               [](const Source& s, SourceId key) { return s.id < key; });
    return it != sources_.end() && it->id == id ? &*it : nullptr;
}

const Mixer::Source* Mixer::find(SourceId id) const {
    return const_cast<Mixer*>(this)->find(id);
}

Mixer::SourceId Mixer::addSource(const SourceSettings& settings) {
    std::lock_guard lock(mutex_);
    Source s;
    // Incremented before use, so the first id is 1 and 0 stays free to mean none.
    s.id = ++lastId_;
    s.settings = settings;
    s.oneShots.reserve(kOneShotsPerSource);
    sources_.push_back(std::move(s));  // ids only grow, so the list stays sorted
    return sources_.back().id;
}

void Mixer::removeSource(SourceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

void Mixer::setSourceSettings(SourceId id, const SourceSettings& settings) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->settings = settings;
}

void Mixer::play(SourceId id, const AudioClip& clip, bool loop) {
    // Decoded outside the lock: the device thread only ever sees clips whose samples are
    // complete. With a device, a clip that still needs it decodes on a thread of its own.
    // Without threads, a slice at a time in the frames' ends, started by the next one.
    const AudioClipData* d = clip.data();
    bool decoding = decodingNow(clip);
    if (!decoding && threads_ && device_ && d && !d->file.empty() && !playable(clip)) {
        decoding_.emplace_back(clip, std::async(std::launch::async, [clip] {
                                   backgroundPriority();
                                   resources::decode(clip);
                               }));
        decoding = true;
    }
    const bool sliced = !decoding && !threads_ && device_ && d && !playable(clip) &&
                        (!d->file.empty() || d->awaited);
    if (!decoding && !sliced) resources::decode(clip);
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    s->main = Voice{clip, 0, 1, loop, !decoding && !sliced && playable(clip)};
    // Music named before its file has come starts when it comes, as if it had been there.
    if (decoding || sliced || (!s->main.playing && d && d->awaited))
        s->main.waiting = waiting_ = true;
}

void Mixer::setLoop(SourceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->main.loop = loop;
}

void Mixer::stop(SourceId id) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->main.playing = s->main.waiting = false;
}

void Mixer::stopAll(SourceId id) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) {
        s->main.playing = s->main.waiting = false;
        s->oneShots.clear();
    }
}

void Mixer::playOneShot(SourceId id, const AudioClip& clip, float scale) {
    resources::decode(clip);
    if (!playable(clip)) return;
    std::lock_guard lock(mutex_);
    // Scale has no upper limit here; loud sums are cut by the clamp in mix().
    if (Source* s = find(id))
        s->oneShots.push_back(Voice{clip, 0, std::max(scale, 0.0f), false, true});
}

bool Mixer::isPlaying(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && (s->main.playing || s->main.waiting);
}

double Mixer::time(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    if (!s || !s->main.playing) return 0;
    // Position counts clip frames, so pitch does not matter: frame 22050 of a 44100 Hz clip is 0.5
    // s.
    return s->main.position / s->main.clip.data()->sampleRate;
}

}  // namespace engine
