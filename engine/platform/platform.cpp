/*
 * Answers questions about the device (language, platform name, data folder, device id) and passes
 * requests to open an address, copy, share or vibrate on to the backend functions. One
 * mutex-guarded State holds the options, the answers already settled and the last request of
 * several kinds, so these can be read back. configure() replaces the options and forgets the rest,
 * so a folder or id answered earlier is worked out again after it. The device id may need the data
 * folder, so both are settled under one lock. Backend calls that carry out a request are made
 * outside the lock, while the queries for locales, user folder and share outcome run under it.
 */
#include "engine/platform/platform.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <system_error>

#include "engine/core/log.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace engine::platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDeviceIdFile = "device-id";
// An id of 128 characters read from the file is still accepted; one of 129 is replaced.
constexpr std::size_t kLongestKeptId = 128;

// The options and the answers worked out from them, shared by every thread.
struct State {
    // Not recursive: code holding it must not call a function that locks it again, such as
    // dataFolder() or setClipboardText().
    std::mutex mutex;
    PlatformOptions options;
    std::optional<std::string> language;  // from --lang only
    bool languageWarned = false;
    // Empty until first asked for, then returned unchanged until configure().
    std::optional<fs::path> folder;
    std::optional<std::string> device;
    std::string openedAddress;
    std::string clipboard;
    ShareOutcome shared = ShareOutcome::None;
    int vibration = 0;
    // The last state asked for, which lets keepScreenOn() drop repeated requests.
    bool screenOn = false;
    bool quit = false;
};

// A function-local static is built on the first call, and safely so when several threads make that
// call at once.
State& state() {
    static State s;
    return s;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The result is a view into the caller's characters, so the text behind it must outlive it. Text
// of nothing but whitespace gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string quoted(const fs::path& path) {
    auto text = path.u8string();
    return str('"', std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), '"');
}

// Addresses come from scene data; control characters would forge lines in the log.
std::string printable(std::string_view text) {
    std::string out(text);
    // The cast keeps UTF-8 text intact: where char is signed, bytes from 0x80 up are negative and
    // would otherwise count as below 0x20.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// Reads a small text file whole; none when it cannot be read, with the reason in `error`.
std::optional<std::string> readText(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return text;
}

// systemd writes "uninitialized" into /etc/machine-id until the first boot completes.
std::optional<std::string> machineId() {
    // The first file with a usable id wins; a missing or unreadable one is passed over silently,
    // as many systems have only one or neither.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string ignored;
        auto text = readText(file, ignored);
        if (!text) continue;
        std::string_view id = trim(*text);
        // Copied into a string because the view points into text, which ends with this turn of the
        // loop.
        if (!id.empty() && id != "uninitialized") return std::string(id);
    }
    return std::nullopt;
}

// Gives 128 bits as 32 lowercase hex digits. writeFileAtomically() also takes the start of one to
// name its temporary file.
std::string generateId() {
    std::uint32_t words[4];
    try {
        std::random_device random;
        for (auto& w : words) w = static_cast<std::uint32_t>(random());
    } catch (const std::exception& e) {
        // No entropy source: still unique enough across devices to tell them apart.
        log::warning(str("No system random source for the device id (", e.what(), ")"));
        auto now =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        auto place = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&words));
        // seed_seq keeps only the low 32 bits of each value, so the high halves are passed
        // separately.
        std::seed_seq seed{now, now >> 32, place, place >> 32};
        std::mt19937 fallback(seed);
        for (auto& w : words) w = static_cast<std::uint32_t>(fallback());
    }
    // Four words of 8 digits and the closing zero; %08x pads, so 0x1a is written as 0000001a and
    // the length never varies.
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

// A kept id is ours, but the file may have been edited by hand: any short printable word will do.
bool isUsableId(std::string_view id) {
    // The caller trims first, so a space met below lies inside the id: "ab cd" is refused.
    if (id.empty() || id.size() > kLongestKeptId) return false;
    for (char c : id)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

// The caller must hold s.mutex. The configured folder comes first, then the per-user one, then one
// under the temporary folder. The choice is kept even if the folder cannot be made, so that error
// is logged once rather than at each call.
fs::path folderLocked(State& s) {
    if (s.folder) return *s.folder;
    fs::path folder = s.options.dataFolder;
    if (folder.empty()) {
        std::string why;
        if (auto user = backend::userFolder(why)) {
            folder = *user;
        } else {
            std::error_code ec;
            folder = fs::temp_directory_path(ec) / "RedRun";
            log::error(str("No per-user data folder (", why, "); using ", quoted(folder),
                           ", which may not survive a restart"));
        }
    }
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec)
        log::error(str("Data folder ", quoted(folder), " cannot be made (", ec.message(),
                       "): progress will not be kept"));
    s.folder = folder;
    return folder;
}

std::string keptId(const fs::path& folder) {
    fs::path file = folder / kDeviceIdFile;
    std::error_code ec;
    // Looks at the link itself, not its target: a dangling link counts as present, fails to read
    // below and is left in place.
    if (fs::exists(fs::symlink_status(file, ec))) {
        std::string why;
        auto text = readText(file, why);
        if (!text) {
            // Never replace a file we cannot read: it may hold the id the services know us by.
            log::error(str("Device id file ", quoted(file), ' ', why,
                           ": a new device id is used for this session only"));
            return generateId();
        }
        std::string_view id = trim(*text);
        if (isUsableId(id)) return std::string(id);
        log::warning(
            str("Device id file ", quoted(file), " holds no usable id; a new one replaces it"));
    }
    std::string id = generateId();
    std::string why;
    // The newline is trimmed off again when the id is read back.
    if (!writeFileAtomically(file, id + '\n', why)) {
        log::error(str("Device id cannot be kept in ", quoted(file), " (", why,
                       "): a new device id is used for this session only"));
        return id;
    }
    log::info(str("Device id generated and kept in ", quoted(file)));
    return id;
}

bool isWebAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    if (address.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)  // schemes are case-insensitive
        if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i]) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

// Writes the text to a temporary file beside the target and renames it over the target, so a
// reader finds the old content or the new, never a half-written file. The same folder is used
// because a rename cannot cross file systems. On failure the target keeps its old content.
bool writeFileAtomically(const fs::path& file, std::string_view text, std::string& error) {
    fs::path temporary = file;
    temporary += ".new-" + generateId().substr(0, 8);
#ifndef _WIN32
    // O_EXCL fails if the name is already taken, even by a link, so no existing file is written
    // through; 0600 leaves the content to its owner alone.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written) error = std::strerror(errno);
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // an empty file.
    if (written && ::fsync(fd) != 0) {
        error = std::strerror(errno);
        written = false;
    }
    ::close(fd);
#else
    bool written = false;
    {
        // The inner block closes the stream before the rename, which Windows can refuse for an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        written = out && out.write(text.data(), std::streamsize(text.size())) && out.flush();
        if (!written) error = "cannot be written";
    }
#endif
    std::error_code ec;
    if (written) {
        fs::rename(temporary, file, ec);
        if (!ec) {
#ifndef _WIN32
            // The rename itself lasts only once the folder is synced.
            int folder = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
#endif
            return true;
        }
        error = ec.message();
    }
    // Reached after a failed write or rename. The reason is already in error, so ec can be reused
    // and its result ignored.
    fs::remove(temporary, ec);
    return false;
}

// Resets the records only; the backend is not called.
void configure(PlatformOptions options) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.options = std::move(options);
    s.language.reset();
    s.languageWarned = false;
    s.folder.reset();
    s.device.reset();
    s.openedAddress.clear();
    s.clipboard.clear();
    s.shared = ShareOutcome::None;
    s.vibration = 0;
    s.screenOn = false;
    s.quit = false;
}

// Takes the part before the first separator: "ru_RU.UTF-8" gives "ru" and "EN-us" gives "en".
// Anything but two ASCII letters, such as "C" or "POSIX", gives an empty string.
std::string languageFromLocale(std::string_view locale) {
    std::string_view code = locale.substr(0, locale.find_first_of("_-.@"));
    if (code.size() != 2) return {};
    std::string out;
    for (char c : code) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) return {};
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string languageFromEnvironment() {
    // In order of precedence, but a value that names no language does not end the search: LC_ALL=C
    // with LANG=de_DE.UTF-8 gives "de".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value) continue;
        std::string code = languageFromLocale(value);
        if (!code.empty()) return code;
    }
    return {};
}

// Empty when neither the option, the environment nor the system's list yields a two-letter code.
std::string languageCode() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // --lang is settled once; the system's language is asked anew each time, as a player may
    // change it while the game runs.
    if (s.language) return *s.language;
    if (!s.options.language.empty()) {
        std::string code = languageFromLocale(s.options.language);
        if (!code.empty()) {
            s.language = code;
            return code;
        }
        if (!s.languageWarned)
            log::warning(str("--lang \"", printable(s.options.language),
                             "\" names no language (\"ru\", \"en\", ... expected); the system's "
                             "language is used"));
        // An unusable option is never stored as the language, so it is parsed again at each call;
        // this flag keeps the warning from repeating.
        s.languageWarned = true;
    }
    std::string code = languageFromEnvironment();
    if (code.empty() && s.options.askSystem) {
        for (const std::string& locale : backend::preferredLocales()) {
            code = languageFromLocale(locale);
            if (!code.empty()) break;
        }
    }
    return code;
}

bool isRussian() {
    return languageCode() == "ru";
}

std::string platformName() {
    std::string name = backend::platform();
    return name == "Mac OS X" ? "macOS" : name;
}

Platform platformOf(std::string_view name) {
    return enumValue<Platform>(name).value_or(Platform::Other);
}

Platform currentPlatform() {
    return platformOf(platformName());
}

fs::path dataFolder() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return folderLocked(s);
}

// Tries the configured id, taken as it stands, then the machine's if the options allow it, then
// the kept file. The result stays the same until configure(), even when it could not be saved.
std::string deviceId() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.device) return *s.device;
    std::optional<std::string> id;
    if (!s.options.deviceId.empty()) id = s.options.deviceId;
    if (!id && s.options.useMachineId) id = machineId();
    // dataFolder() would lock the mutex already held here.
    if (!id) id = keptId(folderLocked(s));
    s.device = id;
    return *id;
}

// With openForReal off, an accepted address is only recorded and the call returns true. A refused
// one leaves the last recorded address as it was.
bool openAddress(std::string_view address) {
    // The page's own address is the one http: address taken: a page served without TLS (on
    // this machine, say) may still point at itself.
    if (!isWebAddress(address) && (address.empty() || address != backend::pageAddress())) {
        log::warning(str("Refused to open \"", printable(address),
                         "\": only https:// web addresses are opened"));
        return false;
    }
    bool forReal = true;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.openedAddress = address;
        forReal = s.options.openForReal;
    }
    if (!forReal) return true;
    std::string why;
    if (backend::openUrl(std::string(address), why)) return true;
    log::error(str("Cannot open \"", printable(address), "\": ", why));
    return false;
}

std::string lastOpenedAddress() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.openedAddress;
}

// The text is kept here first, so clipboardText() can return it when the system's clipboard gives
// nothing.
bool setClipboardText(std::string_view text) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.clipboard = text;
    }
    std::string why;
    // A failure without a reason counts as success: the kept copy stands in.
    if (backend::setClipboard(std::string(text), why) || why.empty()) return true;
    log::warning(str("Cannot put text on the clipboard: ", why));
    return false;
}

std::string clipboardText() {
    if (auto system = backend::clipboard()) return *system;
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.clipboard;
}

// A share the backend starts is settled later, through shareOutcome(); otherwise the text is
// copied and the outcome is known at once.
void share(std::string_view text) {
    if (backend::startShare(std::string(text))) {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.shared = ShareOutcome::Pending;
        return;
    }
    // Called before the lock is taken, as it locks the same mutex.
    const bool copied = setClipboardText(text);
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.shared = copied ? ShareOutcome::Copied : ShareOutcome::Failed;
}

ShareOutcome shareOutcome() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The backend is asked only while the share is pending; its first other answer is kept until
    // the next share or configure().
    if (s.shared == ShareOutcome::Pending) s.shared = backend::shareOutcome();
    return s.shared;
}

std::string pageAddress() {
    return backend::pageAddress();
}

void vibrate(int milliseconds) {
    // Zero or less is ignored and leaves lastVibration() unchanged.
    if (milliseconds <= 0) return;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.vibration = milliseconds;
    }
    backend::vibrate(milliseconds);
}

int lastVibration() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.vibration;
}

void keepScreenOn(bool on) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (s.screenOn == on) return;
        s.screenOn = on;
    }
    backend::keepScreenOn(on);
}

bool screenKeptOn() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.screenOn;
}

// Only raises a flag for quitRequested() to report; nothing is stopped here, and configure() alone
// lowers it.
void requestQuit() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.quit = true;
}

bool quitRequested() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.quit;
}

}  // namespace engine::platform
