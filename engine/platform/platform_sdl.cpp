// The platform queries' SDL calls. None of them needs SDL_Init, so they work headless too.
#include <SDL.h>

#include <string>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/platform/platform.h"

namespace engine::platform::backend {

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    for (SDL_Locale* l = locales; l && l->language; ++l)
        out.push_back(l->country ? std::string(l->language) + '_' + l->country : l->language);
    SDL_free(locales);
    return out;
}

std::string platform() {
    return SDL_GetPlatform();
}

std::optional<std::filesystem::path> userFolder(std::string& error) {
    char* path = SDL_GetPrefPath("RedRun", "RedRun");
    if (!path) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // SDL ends the path with a separator; without it the folder's own name is its filename.
    std::u8string utf8(path, path + SDL_strlen(path));  // SDL's paths are UTF-8 everywhere
    SDL_free(path);
    std::filesystem::path folder(utf8);
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder;
}

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
// SDL would start xdg-open here with the game's own stdout and stderr, and the browser it starts
// inherits them: a browser's complaints would land in the game's terminal. The same opener runs
// here with its output sent nowhere. A shell starts it in the background and ends at once, so
// that the browser outlives the call and nothing is left to reap; the address is the shell's
// argument, never part of its script. LD_PRELOAD is dropped for the browser, as SDL does.
bool openUrl(const std::string& address, std::string& error) {
    static const char* const script =
        "command -v xdg-open >/dev/null 2>&1 || exit 127\n"
        "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &\n";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.push_back(*e);
    env.push_back(nullptr);
    char* const argv[] = {const_cast<char*>("sh"),
                          const_cast<char*>("-c"),
                          const_cast<char*>(script),
                          const_cast<char*>("sh"),
                          const_cast<char*>(address.c_str()),
                          nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t shell = 0;
    const int spawned = posix_spawn(&shell, "/bin/sh", &files, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        error = std::string("cannot start the opener: ") + std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (waitpid(shell, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::string("cannot wait for the opener: ") + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "xdg-open is not installed"
                                                            : "the opener failed";
    return false;
}
#else
bool openUrl(const std::string& address, std::string& error) {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}
#endif

bool setClipboard(const std::string& text, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

std::optional<std::string> clipboard() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

#ifdef __EMSCRIPTEN__
// The page's side of these is app/web/page.js (Module.redrunPlatform). SDL's clipboard is one
// of its own in a browser, which no other program reads: the page copies through the browser's.
bool startShare(const std::string& text) {
    EM_ASM({ Module['redrunPlatform'].share(UTF8ToString($0)); }, text.c_str());
    return true;
}

ShareOutcome shareOutcome() {
    switch (EM_ASM_INT({ return Module['redrunPlatform'].shareOutcome(); })) {
        case 1:
            return ShareOutcome::Sheet;
        case 2:
            return ShareOutcome::Copied;
        case 3:
            return ShareOutcome::Failed;
        default:
            return ShareOutcome::Pending;
    }
}

std::string pageAddress() {
    const int size =
        EM_ASM_INT({ return lengthBytesUTF8(Module['redrunPlatform'].address()) + 1; });
    std::string address(std::size_t(size), '\0');
    EM_ASM({ stringToUTF8(Module['redrunPlatform'].address(), $0, $1); }, address.data(), size);
    address.resize(std::size_t(size - 1));
    return address;
}

void vibrate(int milliseconds) {
    EM_ASM({ Module['redrunPlatform'].vibrate($0); }, milliseconds);
}

void keepScreenOn(bool on) {
    EM_ASM({ Module['redrunPlatform'].keepScreenOn(Boolean($0)); }, on ? 1 : 0);
}
#else
// A desktop has no share sheet and no vibration; SDL keeps its screen on while a window is up.
bool startShare(const std::string&) {
    return false;
}

ShareOutcome shareOutcome() {
    return ShareOutcome::Failed;
}

std::string pageAddress() {
    return {};
}

void vibrate(int) {}

void keepScreenOn(bool) {}
#endif

}  // namespace engine::platform::backend
