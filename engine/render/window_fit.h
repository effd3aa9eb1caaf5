#pragma once
// How the window's pixels become the game's screen, kept apart from SDL so it is tested
// headless: the portrait play area inside any window, and the watch over a size the game asked
// the desktop for (fullscreen and back) that the desktop may never give.
namespace engine {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The play area inside a window of `window` pixels. A window wider than 9:16 shows a 9:16 area
// of its full height in its middle, with bars either side; a narrower one (a taller phone) is
// the play area as it is. Zero means no bars: the window is the play area.
PixelSize letterboxOf(PixelSize window);

// Asking for fullscreen goes through the window manager; with none (a bare X server, a kiosk)
// nobody answers and the window keeps its old size while SDL already believes the new one, so
// the picture is drawn for a size the display does not show (and back from fullscreen, SDL
// has taken the desktop's size for the window's own). The watch gives the desktop a
// moment to answer and then tells the window to set the size itself, once per request.
class SizeRequestWatch {
public:
    // Long enough for any window manager to answer, short enough to be a single blink.
    static constexpr double kGraceSeconds = 0.25;

    enum class Step {
        Idle,  // nothing asked, or the display shows what was asked
        Wait,  // asked, not yet shown: give the desktop time
        Force  // still not shown after the grace: the window sets the size itself
    };

    void requested(double now) {
        pending_ = true;
        askedAt_ = now;
    }
    bool pending() const { return pending_; }
    // `wanted` is the size asked for, `shown` the one the display shows.
    Step check(double now, PixelSize wanted, PixelSize shown);

private:
    bool pending_ = false;
    double askedAt_ = 0;
};

}  // namespace engine
