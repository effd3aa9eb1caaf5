// The platform queries' SDL calls. None of them needs SDL_Init, so they work headless too.
#include <SDL.h>

#include <string>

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

bool openUrl(const std::string& address, std::string& error) {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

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

}  // namespace engine::platform::backend
