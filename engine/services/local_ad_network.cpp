#include "engine/services/local_ad_network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/platform/platform.h"
#include "engine/services/screen_widgets.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {
namespace {

constexpr Color kAdDim{0, 0, 0, 0.75f};
constexpr Color kAdPanel{0.12f, 0.13f, 0.17f, 0.97f};
constexpr Color kAdRed{0.86f, 0.16f, 0.18f, 1};
constexpr Color kAdBright{1, 1, 1, 1};
constexpr Color kAdFaint{0.7f, 0.72f, 0.76f, 1};
constexpr Color kAdButton{0.3f, 0.32f, 0.38f, 1};

// Over the scene's interface, under the games service's screens (30000 and up).
constexpr int kBannerOrder = 29990;
constexpr int kFullScreenOrder = 29995;

struct AdvertTexts {
    const char* name;  // the house advert's own title
    const char* line;
    const char* label;  // that it is an advert
    const char* close;
    const char* skip;
    const char* rewardIn;  // followed by the seconds left
};
const AdvertTexts& advertTexts(bool russian) {
    static const AdvertTexts english{
        "RED RUN", "Three worlds, ten skins, one finger. How long can you last?",
        "Advert",  "Close",
        "Skip",    "Reward in "};
    static const AdvertTexts russianTexts{
        "RED RUN",    "Три мира, десять героев, один палец. Сколько продержитесь?",
        "Реклама",    "Закрыть",
        "Пропустить", "Награда через "};
    return russian ? russianTexts : english;
}

// One advert's widgets: centred texts and the house buttons.
class Widgets : public ScreenWidgets {
public:
    using ScreenWidgets::ScreenWidgets;

    UIText& text(SceneObject& o, const ScreenRect& r, std::string value, FontStyle style, int size,
                 Color color, bool wrap = false) {
        return ScreenWidgets::text(o, r, std::move(value), style, size, TextAlignment::MiddleCenter,
                                   color, wrap);
    }
    SceneObject& button(std::string name, const ScreenRect& r, std::string label, float u,
                        std::function<void()> action) {
        SceneObject& o = place(std::move(name), r);
        fill(o, r, kAdButton);
        text(o, around(r.centre(), {r.size().x * 0.9f, r.size().y}), std::move(label),
             FontStyle::Bold, int(44 * u), kAdBright);
        pressable(o, std::move(action));
        return o;
    }
};

void dismissAd(Ref<SceneObject>& root) {
    // Gone from the drawing and the taps now, freed at the end of the frame.
    if (SceneObject* o = root.get()) {
        o->setActive(false);
        o->engine().destroy(*o);
    }
    root = {};
}

}  // namespace

class HouseAdvert;
class HouseVideo;

// Ticks the adverts once a frame (loads, countdowns) from a kept object of its own.
class AdvertTicker : public Component {
public:
    static constexpr std::string_view kTypeName = "AdvertTicker";
    HouseAdverts* adverts = nullptr;

protected:
    void onFrame() override;
};

// What the network and its adverts share; banners and interstitials keep it alive after the
// network has been replaced.
struct HouseAdverts {
    explicit HouseAdverts(Engine& e);
    ~HouseAdverts();

    double now() const { return engine.clock().unscaledTime(); }
    Vec2 screenSize() const {
        const Screen& s = engine.service<Screen>();
        return {float(s.width()), float(s.height())};
    }
    void add(HouseAdvert* advert);
    void remove(HouseAdvert* advert);
    void tick();
    void onResize();
    void onBack();
    // The full-screen advert opened last of those open, if any.
    HouseAdvert* top() const;

    Engine& engine;
    LocalAdNetwork::Fill fill = LocalAdNetwork::Fill::Delayed;
    double loadDelay = LocalAdNetwork::kLoadDelay;
    std::string applicationId;
    bool initialised = false;
    std::vector<HouseAdvert*> all;  // null where one went during a tick
    bool ticking = false;
    Ref<SceneObject> ticker;
    long opened = 0;  // full-screen adverts opened so far, for which is on top
    std::unique_ptr<HouseVideo> video;
};

// One advert of the network: its load, its widgets while on screen.
class HouseAdvert {
public:
    HouseAdvert(std::shared_ptr<HouseAdverts> keep, HouseAdverts& adverts, std::string unit,
                const char* kind)
        : keep_(std::move(keep)), adverts_(adverts), unit_(std::move(unit)), kind_(kind) {
        adverts_.add(this);
    }
    virtual ~HouseAdvert() {
        if (!adverts_.engine.hasQuit()) shut();
        adverts_.remove(this);
    }
    HouseAdvert(const HouseAdvert&) = delete;
    HouseAdvert& operator=(const HouseAdvert&) = delete;

    void tick(double now) {
        if (pending_ && now >= due_) {
            pending_ = false;
            loaded_ = true;
            log::info(str("Adverts: ", kind_, " \"", unit_, "\" loaded"));
            loadedNow();
        }
        if (missed_) {
            missed_ = false;
            missedNow();
        }
        if (root_) tickShown(now);
    }
    void rebuild() {
        if (!root_) return;
        dismissAd(root_);
        root_ = Ref<SceneObject>(&build(AdvertLayout(adverts_.screenSize())));
    }

    virtual bool isFullScreen() const { return false; }
    bool isShown() const { return bool(root_); }
    virtual bool closable() const { return false; }
    virtual void closeByPlayer() {}
    long openedAt = 0;

protected:
    void startLoad(std::string_view unit) {
        unit_ = unit;
        switch (adverts_.fill) {
            case LocalAdNetwork::Fill::Instant:
                pending_ = false;
                loaded_ = true;
                log::info(str("Adverts: ", kind_, " \"", unit_, "\" loaded"));
                loadedNow();
                break;
            case LocalAdNetwork::Fill::None:
                // A failed load leaves nothing loaded, as an empty network does.
                pending_ = false;
                loaded_ = false;
                missed_ = true;  // told at the next tick, out of the caller's load
                log::info(str("Adverts: no ", kind_, " for \"", unit_, "\""));
                break;
            case LocalAdNetwork::Fill::Delayed:
                pending_ = true;
                due_ = adverts_.now() + adverts_.loadDelay;
                break;
        }
    }
    virtual void loadedNow() {}
    virtual void missedNow() {}
    virtual void tickShown(double /*now*/) {}
    virtual SceneObject& build(const AdvertLayout& layout) = 0;

    void open() {
        root_ = Ref<SceneObject>(&build(AdvertLayout(adverts_.screenSize())));
        if (!isFullScreen()) return;
        openedAt = ++adverts_.opened;
        holding_ = true;
        adverts_.engine.system<Input>().hold();
    }
    // Not virtual: an advert going away while shown lets the input go too.
    void shut() {
        dismissAd(root_);
        if (holding_) adverts_.engine.system<Input>().letGo();
        holding_ = false;
    }
    bool russian() const { return platform::isRussian(); }

    std::shared_ptr<HouseAdverts> keep_;  // none for the video, which the adverts own
    HouseAdverts& adverts_;
    std::string unit_;
    const char* kind_;
    bool loaded_ = false;
    bool pending_ = false;
    bool missed_ = false;  // a load brought nothing, not yet told
    double due_ = 0;
    Ref<SceneObject> root_;  // the widgets, while on screen
    bool holding_ = false;   // the input, while a full-screen advert is open
};

namespace {

class HouseBanner final : public HouseAdvert, public BannerAd {
public:
    HouseBanner(std::shared_ptr<HouseAdverts> adverts, std::string unit, AdSize size,
                AdPosition position)
        : HouseAdvert(adverts, *adverts, std::move(unit), "banner"),
          size_(size),
          position_(position) {}

    void load(const AdRequest& /*request*/) override {
        if (destroyed_) return;
        // A shown banner stays up on what it had while the next one loads.
        startLoad(unit_);
        update();
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        wanted_ = !destroyed_;
        update();
    }
    void hide() override {
        wanted_ = false;
        update();
    }
    void destroy() override {
        destroyed_ = true;
        wanted_ = false;
        loaded_ = pending_ = false;
        update();
    }

private:
    void loadedNow() override { update(); }
    void update() {
        const bool visible = wanted_ && loaded_;
        if (visible && !root_)
            open();
        else if (!visible)
            shut();
    }
    SceneObject& build(const AdvertLayout& l) override {
        const AdvertTexts& t = advertTexts(russian());
        const ScreenRect strip = l.banner(size_, position_);
        Widgets w(l.screen, kBannerOrder, "Banner advert");
        const float u = w.canvasUnit(l.unit);
        const float h = strip.size().y;
        // Taps on the strip are the advert's, not the buttons' under it.
        w.fill(w.place("Strip", strip), strip, kAdPanel).blocksTouches = true;
        ScreenRect mark{strip.min, {strip.min.x + h * 0.18f, strip.max.y}};
        w.fill(w.place("Mark", mark), mark, kAdRed);
        ScreenRect name{{mark.max.x + 20 * l.unit, strip.min.y},
                        {mark.max.x + 20 * l.unit + h * 2.2f, strip.max.y}};
        w.text(w.place("Name", name), name, t.name, FontStyle::Bold, int(64 * u), kAdRed);
        ScreenRect line{{name.max.x + 20 * l.unit, strip.min.y + h * 0.2f},
                        {strip.max.x - 20 * l.unit, strip.max.y - h * 0.2f}};
        w.text(w.place("Line", line), line, t.line, FontStyle::Normal, int(30 * u), kAdFaint, true);
        return w.root();
    }

    AdSize size_;
    AdPosition position_;
    bool wanted_ = false;
    bool destroyed_ = false;
};

// The panel every full-screen advert shows, under its own buttons.
void buildPanel(Widgets& w, const AdvertLayout& l, const AdvertTexts& t) {
    const float u = w.canvasUnit(l.unit);
    ScreenRect all{{0, 0}, l.screen};
    w.fill(w.place("Dimmer", all), all, kAdDim).blocksTouches = true;
    w.fill(w.place("Panel", l.panel), l.panel, kAdPanel);
    ScreenRect band{{l.panel.min.x, l.panel.max.y - 24 * l.unit}, l.panel.max};
    w.fill(w.place("Band", band), band, kAdRed);
    w.text(w.place("Title", l.title), l.title, t.name, FontStyle::Bold, int(150 * u), kAdRed);
    w.text(w.place("Line", l.line), l.line, t.line, FontStyle::Normal, int(56 * u), kAdBright, true);
    ScreenRect label{{l.panel.min.x + 30 * l.unit, l.panel.min.y + 20 * l.unit},
                     {l.panel.min.x + 330 * l.unit, l.panel.min.y + 80 * l.unit}};
    w.text(w.place("Label", label), label, t.label, FontStyle::Normal, int(34 * u), kAdFaint);
}

class HouseInterstitial final : public HouseAdvert, public InterstitialAd {
public:
    HouseInterstitial(std::shared_ptr<HouseAdverts> adverts, std::string unit)
        : HouseAdvert(adverts, *adverts, std::move(unit), "interstitial") {}

    void load(const AdRequest& /*request*/) override {
        if (!destroyed_ && !root_) startLoad(unit_);
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (destroyed_ || !loaded_ || root_) return;
        loaded_ = false;  // used up
        shownAt_ = adverts_.now();
        open();
    }
    void destroy() override {
        destroyed_ = true;
        loaded_ = pending_ = false;
        shut();
    }

    bool isFullScreen() const override { return true; }
    bool closable() const override {
        return root_ && adverts_.now() - shownAt_ >= LocalAdNetwork::kCloseAfter;
    }
    void closeByPlayer() override {
        if (closable()) shut();
    }

private:
    void tickShown(double /*now*/) override {
        if (SceneObject* close = closeButton_.get(); close && !close->activeSelf() && closable())
            close->setActive(true);
    }
    SceneObject& build(const AdvertLayout& l) override {
        const AdvertTexts& t = advertTexts(russian());
        Widgets w(l.screen, kFullScreenOrder, "Interstitial advert");
        buildPanel(w, l, t);
        // The close button waits: the player sees the advert for a moment first.
        SceneObject& close =
            w.button("Close", l.close, t.close, w.canvasUnit(l.unit), [this] { closeByPlayer(); });
        close.setActive(closable());
        closeButton_ = Ref<SceneObject>(&close);
        return w.root();
    }

    double shownAt_ = 0;
    bool destroyed_ = false;
    Ref<SceneObject> closeButton_;
};

}  // namespace

class HouseVideo final : public HouseAdvert, public RewardedVideo {
public:
    explicit HouseVideo(HouseAdverts& adverts) : HouseAdvert({}, adverts, {}, "rewarded video") {}

    void load(const AdRequest& /*request*/, const std::string& unitId) override {
        if (!root_) startLoad(unitId);
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_ || root_) return;
        loaded_ = false;
        shownAt_ = adverts_.now();
        shown_ = -1;
        open();
    }
    int addRewardHandler(RewardHandler handler) override {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void removeRewardHandler(int id) override {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    int addMissHandler(MissHandler handler) override {
        missHandlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void removeMissHandler(int id) override {
        std::erase_if(missHandlers_, [id](const auto& h) { return h.first == id; });
    }

    bool isFullScreen() const override { return true; }
    bool closable() const override { return isShown(); }
    void closeByPlayer() override {
        if (!root_) return;
        log::info(str("Adverts: rewarded video \"", unit_, "\" closed early: no reward"));
        shut();
        miss(VideoMiss::ClosedEarly);
    }
    int secondsLeft() const {
        if (!root_) return 0;
        return std::max(
            0, int(std::ceil(LocalAdNetwork::kVideoLength - (adverts_.now() - shownAt_) - 1e-9)));
    }

private:
    void missedNow() override { miss(VideoMiss::NotLoaded); }
    // On the main thread; a handler may load the next video, or remove handlers.
    void miss(VideoMiss why) {
        auto handlers = missHandlers_;
        for (auto& h : handlers)
            if (h.second) h.second(why);
    }
    void tickShown(double now) override {
        if (now - shownAt_ >= LocalAdNetwork::kVideoLength) {
            shut();
            pay();
            return;
        }
        showCountdown();
    }
    void showCountdown() {
        const int left = secondsLeft();
        UIText* text = countdown_.get();
        if (left == shown_ || !text || left >= int(texts_.size())) return;
        shown_ = left;
        text->text = texts_[std::size_t(left)];
    }
    // Rewards come on a thread of their own, as a real network's may; the call waits for the
    // handlers, so that every reward is with them when the frame goes on.
    void pay() {
        std::vector<RewardHandler> handlers;
        for (auto& h : handlers_) handlers.push_back(h.second);
        const AdReward reward{LocalAdNetwork::kRewardType, LocalAdNetwork::kRewardAmount};
        std::string failure;
        auto payAll = [&] {
            for (auto& handler : handlers) {
                try {
                    if (handler) handler(reward);
                } catch (const std::exception& e) {
                    failure = e.what();
                } catch (...) {
                    failure = "unknown failure";
                }
            }
        };
        // Where no thread can be started (a browser page without workers) they are paid here.
        try {
            std::thread(payAll).join();
        } catch (const std::system_error&) {
            payAll();
        }
        log::info(str("Adverts: rewarded video \"", unit_, "\" paid"));
        if (!failure.empty()) log::error(str("Adverts: a reward handler failed: ", failure));
    }
    SceneObject& build(const AdvertLayout& l) override {
        const AdvertTexts& t = advertTexts(russian());
        Widgets w(l.screen, kFullScreenOrder, "Rewarded video");
        buildPanel(w, l, t);
        const float u = w.canvasUnit(l.unit);
        // Every text the countdown shows is made now, not while it plays.
        for (std::size_t i = 0; i < texts_.size(); ++i) texts_[i] = str(t.rewardIn, i);
        countdown_ = Ref<UIText>(&w.text(w.place("Countdown", l.countdown), l.countdown, {},
                                         FontStyle::Bold, int(64 * u), kAdBright));
        shown_ = -1;
        showCountdown();
        w.button("Skip", l.close, t.skip, u, [this] { closeByPlayer(); });
        return w.root();
    }

    std::vector<std::pair<int, RewardHandler>> handlers_;
    std::vector<std::pair<int, MissHandler>> missHandlers_;
    int lastId_ = 0;
    double shownAt_ = 0;
    int shown_ = -1;
    std::array<std::string, 6> texts_;
    Ref<UIText> countdown_;
};

void AdvertTicker::onFrame() {
    if (adverts) adverts->tick();
}

HouseAdverts::HouseAdverts(Engine& e) : engine(e) {
    engine.service<Screen>().onResize.add(this, &HouseAdverts::onResize);
    engine.system<Input>().onBackWhileHeld.add(this, &HouseAdverts::onBack);
    video = std::make_unique<HouseVideo>(*this);
}

HouseAdverts::~HouseAdverts() {
    video.reset();
    // While the engine closes, its objects and systems go too: nothing to undo then.
    if (engine.hasQuit()) return;
    if (SceneObject* t = ticker.get()) {
        t->findComponent<AdvertTicker>()->adverts = nullptr;
        engine.destroy(*t);
    }
    engine.service<Screen>().onResize.remove(this, &HouseAdverts::onResize);
    engine.system<Input>().onBackWhileHeld.remove(this, &HouseAdverts::onBack);
}

void HouseAdverts::add(HouseAdvert* advert) {
    all.push_back(advert);
    if (ticker || engine.hasQuit()) return;
    SceneObject& o = engine.createObject("House adverts");
    engine.keepAcrossLoads(o);
    o.addComponent<AdvertTicker>().adverts = this;
    ticker = Ref<SceneObject>(&o);
}

void HouseAdverts::remove(HouseAdvert* advert) {
    auto it = std::find(all.begin(), all.end(), advert);
    if (it == all.end()) return;
    if (ticking)
        *it = nullptr;
    else
        all.erase(it);
}

void HouseAdverts::tick() {
    ticking = true;
    const double t = now();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]) all[i]->tick(t);
    ticking = false;
    std::erase(all, nullptr);
}

void HouseAdverts::onResize() {
    for (HouseAdvert* a : all)
        if (a) a->rebuild();
}

void HouseAdverts::onBack() {
    if (HouseAdvert* a = top(); a && a->closable()) a->closeByPlayer();
}

HouseAdvert* HouseAdverts::top() const {
    HouseAdvert* found = nullptr;
    for (HouseAdvert* a : all)
        if (a && a->isFullScreen() && a->isShown() && (!found || a->openedAt > found->openedAt))
            found = a;
    return found;
}

// --- Layout ---

AdvertLayout::AdvertLayout(Vec2 s)
    : unit(std::max(std::min(s.x / 1080.0f, s.y / 1920.0f), 0.01f)), screen(s) {
    const float margin = 60 * unit;
    panel = {{margin, s.y * 0.22f}, {s.x - margin, s.y * 0.78f}};
    const float w = panel.size().x, h = panel.size().y;
    title = around({s.x / 2, panel.max.y - h * 0.22f}, {w * 0.85f, h * 0.2f});
    line = around({s.x / 2, panel.max.y - h * 0.5f}, {w * 0.8f, h * 0.25f});
    countdown = around({s.x / 2, panel.min.y + h * 0.2f}, {w * 0.8f, h * 0.1f});
    const Vec2 button{300 * unit, 120 * unit};
    close = around({s.x - 40 * unit - button.x / 2, s.y - 40 * unit - button.y / 2}, button);
}

ScreenRect AdvertLayout::banner(AdSize size, AdPosition position) const {
    // A smart banner spans the screen; its height follows the screen's, as on phones.
    const float h = (size == AdSize::SmartBanner ? 150 : 134) * unit;
    const float w = size == AdSize::SmartBanner ? screen.x : std::min(screen.x, 860 * unit);
    const float x = (screen.x - w) / 2;
    const float y = position == AdPosition::Top ? screen.y - h : 0;
    return {{x, y}, {x + w, y + h}};
}

// --- The network ---

LocalAdNetwork::LocalAdNetwork(Engine& engine) : adverts_(std::make_shared<HouseAdverts>(engine)) {}

LocalAdNetwork::~LocalAdNetwork() = default;

void LocalAdNetwork::initialise(const std::string& applicationId) {
    if (adverts_->initialised) return;
    adverts_->initialised = true;
    adverts_->applicationId = applicationId;
    log::info(str("Adverts: house adverts for \"", applicationId, "\""));
}

std::unique_ptr<BannerAd> LocalAdNetwork::createBanner(const std::string& unitId, AdSize size,
                                                       AdPosition position) {
    return std::make_unique<HouseBanner>(adverts_, unitId, size, position);
}

std::unique_ptr<InterstitialAd> LocalAdNetwork::createInterstitial(const std::string& unitId) {
    return std::make_unique<HouseInterstitial>(adverts_, unitId);
}

RewardedVideo& LocalAdNetwork::rewardedVideo() {
    return *adverts_->video;
}

void LocalAdNetwork::setFill(Fill fill) {
    adverts_->fill = fill;
}
void LocalAdNetwork::setLoadDelay(double seconds) {
    adverts_->loadDelay = std::max(seconds, 0.0);
}

const std::string& LocalAdNetwork::applicationId() const {
    return adverts_->applicationId;
}

bool LocalAdNetwork::isBannerShown() const {
    for (HouseAdvert* a : adverts_->all)
        if (a && !a->isFullScreen() && a->isShown()) return true;
    return false;
}
bool LocalAdNetwork::isInterstitialShown() const {
    for (HouseAdvert* a : adverts_->all)
        if (a && a->isFullScreen() && a->isShown() && a != adverts_->video.get()) return true;
    return false;
}
bool LocalAdNetwork::isVideoShown() const {
    return adverts_->video->isShown();
}
bool LocalAdNetwork::canClose() const {
    HouseAdvert* a = adverts_->top();
    return a && a->closable();
}
int LocalAdNetwork::videoSecondsLeft() const {
    return adverts_->video->secondsLeft();
}
void LocalAdNetwork::close() {
    if (HouseAdvert* a = adverts_->top()) a->closeByPlayer();
}
AdvertLayout LocalAdNetwork::layout() const {
    return AdvertLayout(adverts_->screenSize());
}

LocalAdNetwork* localAdNetwork() {
    return dynamic_cast<LocalAdNetwork*>(&adNetwork());
}

}  // namespace engine
