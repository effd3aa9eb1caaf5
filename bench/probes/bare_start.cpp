// The bare SDL start-up the program's is measured against: open a window as the program does,
// load one font and one SVG (the menu's background, at the window's size), present one frame
// with both on it, and end there.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        SDL_Log("usage: redrun_bare_start FONT.ttf PICTURE.svg");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) return 1;
    const int width = 540, height = 960;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return 1;
    TTF_Font* font = TTF_OpenFont(argv[1], 48);
    SDL_RWops* file = SDL_RWFromFile(argv[2], "rb");
    SDL_Surface* picture = file ? IMG_LoadSizedSVG_RW(file, width, height) : nullptr;
    if (file) SDL_RWclose(file);
    SDL_Surface* text =
        font ? TTF_RenderUTF8_Blended(font, "Red Run", {255, 255, 255, 255}) : nullptr;
    if (!picture || !text) return 1;
    SDL_Texture* background = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_Texture* title = SDL_CreateTextureFromSurface(renderer, text);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, background, nullptr, nullptr);
    SDL_Rect at{20, 20, text->w, text->h};
    SDL_RenderCopy(renderer, title, nullptr, &at);
    SDL_RenderPresent(renderer);
    // As the program's first-frame hook does: the time up to here is what is measured.
    std::_Exit(0);
}
