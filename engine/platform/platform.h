#pragma once
// What the game asks of the device it runs on: the user's language, the platform's name, where
// progress is kept, a stable device id, opening a web address, sharing a line, a short
// vibration and keeping the screen on.
//
// The program calls configure() once with its command-line choices; tests call it to set up a
// known answer. Answers are worked out on first use and kept until the next configure(), except
// the system's language, which is asked anew each time (a player may change it). Every
// query may be called from any thread. Failures (no data folder, an id that cannot be kept) are
// logged and the game goes on with the best answer it has.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_names.h"

namespace engine::platform {

struct PlatformOptions {
    std::string language;              // --lang; empty when not given
    std::string deviceId;              // --device-id; empty when not given
    std::filesystem::path dataFolder;  // --data-dir; empty for the per-user folder
    // Tests switch these off so that the answer depends only on what they set up.
    bool askSystem = true;     // ask SDL for the preferred locales after the environment
    bool useMachineId = true;  // use the machine id before a generated one
    // Hand accepted addresses to the system's browser; tests switch it off and read
    // lastOpenedAddress() instead.
    bool openForReal = true;
};

// Replaces the options and forgets every cached answer.
void configure(PlatformOptions options);

// Lower-case two-letter language code ("ru", "en"), or "" when unknown. Looked for in order:
// --lang, the environment (languageFromEnvironment), SDL's preferred locales.
std::string languageCode();
bool isRussian();  // languageCode() == "ru"

// "Linux", "Android", "iOS", "Windows", "macOS", or what SDL calls any other platform.
std::string platformName();

// The platforms the game tells apart; what it does differently goes by these, never by text.
enum class Platform { Linux, Windows, macOS, Android, iOS, Other };
// The platform of a name as platformName() spells it; Other for any name not listed.
Platform platformOf(std::string_view name);
Platform currentPlatform();  // platformOf(platformName())

// --data-dir, else the per-user folder SDL names for the game; made when absent.
std::filesystem::path dataFolder();

// Writes the whole file under a temporary name (owner-only: read and write for the user alone),
// syncs it and renames it into place, syncing the folder too, so the file only ever holds the old
// text or the whole new one, even after a crash or power loss. False with the reason in `error`.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

// --device-id, else the machine id, else a random id generated once and kept in the data folder
// in "device-id". When it cannot be kept, a fresh id serves this session only (and the log says
// so). The id itself is never logged.
std::string deviceId();

// Opens an "https:" address in the system's browser. Any other address is refused with a
// warning naming it, so that scene data can never launch files or other programs. False when
// refused or when the system could not open it.
bool openAddress(std::string_view address);
// The last address openAddress accepted; "" when none was since configure().
std::string lastOpenedAddress();

// The clipboard: the system's while a window (SDL's video) is up; otherwise, headless, one
// the process keeps, so that what was put there still reads back. False when the system
// refused the text (the process's copy still holds it).
bool setClipboardText(std::string_view text);
std::string clipboardText();

// Sharing a line of text: the system's share sheet where there is one (a phone's browser, which
// adds the page's address), else the clipboard. A browser answers later, so the outcome is
// Pending until then; a new share() replaces the outcome of the last one.
enum class ShareOutcome { None, Pending, Sheet, Copied, Failed };
void share(std::string_view text);
ShareOutcome shareOutcome();

// The address of the page the game runs in, "" outside a browser.
std::string pageAddress();

// A short vibration where the device has one; nothing elsewhere. lastVibration() is the length
// of the last one asked for (0 when none was since configure()), for tests.
void vibrate(int milliseconds);
int lastVibration();

// Keeps the screen from dimming while `on` (a run in play); the platform lets it go again when
// the page is hidden and takes it back when shown while still wanted.
void keepScreenOn(bool on);
bool screenKeptOn();

// Leaving the application, as the back key on a phone game's first screen does: the program
// ends its loop after the current frame. configure() clears the request.
void requestQuit();
bool quitRequested();

// The language code of a locale name: the part before '_', '-', '.' or '@', lower-cased, when it
// is two letters ("ru_RU.UTF-8" -> "ru", "RU" -> "ru"). "" for "C", "POSIX", empty or anything
// else that names no language.
std::string languageFromLocale(std::string_view locale);

// The language of the first of LC_ALL, LC_MESSAGES and LANG that names one; "" when none does.
std::string languageFromEnvironment();

// The operating system's side, through SDL (platform_sdl.cpp). Uncached and unlogged: the
// queries above decide what to do with the answers.
namespace backend {
std::vector<std::string> preferredLocales();  // in the user's order, "en_GB" style; may be empty
std::string platform();                       // SDL's own name for the platform
// The per-user data folder for the game, made by SDL; none with the reason in `error`.
std::optional<std::filesystem::path> userFolder(std::string& error);
bool openUrl(const std::string& address, std::string& error);
// Only while SDL's video is up; false without it (no error) or with the reason in `error`.
bool setClipboard(const std::string& text, std::string& error);
std::optional<std::string> clipboard();
// Starts sharing through the system where it has a way of its own (true); false leaves it to
// the clipboard. shareOutcome() is polled while the outcome is Pending.
bool startShare(const std::string& text);
ShareOutcome shareOutcome();
std::string pageAddress();
void vibrate(int milliseconds);
void keepScreenOn(bool on);
}  // namespace backend

}  // namespace engine::platform

ENGINE_ENUM_NAMES(engine::platform::Platform, {"Linux", engine::platform::Platform::Linux},
                  {"Windows", engine::platform::Platform::Windows},
                  {"macOS", engine::platform::Platform::macOS},
                  {"Android", engine::platform::Platform::Android},
                  {"iOS", engine::platform::Platform::iOS});
