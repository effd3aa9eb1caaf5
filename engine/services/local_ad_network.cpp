#include "engine/services/local_ad_network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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
#include "engine/ui/ui_text.h"

namespace engine {

// Declared ahead because HouseAdverts owns a HouseVideo and lists HouseAdvert pointers. Its
// constructor and destructor are written after HouseVideo, as a unique_ptr needs the whole type to
// delete it.
class HouseAdvert;
class HouseVideo;

// The network's thread for rewards, as a network's SDK has one: the main thread gives it a
// payment and goes on at once. Started with the first payment; stopping drops what is not
// yet paid and waits for what is being paid.
class RewardWorker {
public:
    RewardWorker() = default;
    RewardWorker(const RewardWorker&) = delete;
    RewardWorker& operator=(const RewardWorker&) = delete;
    ~RewardWorker() { stop(); }

    // False where no thread can be started (a browser page without workers).
    bool give(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            if (!thread_.joinable()) {
                try {
                    thread_ = std::thread([this] { work(); });
                } catch (const std::system_error&) {
                    return false;
                }
            }
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
        return true;
    }
    void stop() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(jobs_);
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // its promise is kept before the next wait
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// What the network and its adverts share; banners and interstitials keep it alive after the
// network has been replaced.
struct HouseAdverts {
    explicit HouseAdverts(Engine& e);
    ~HouseAdverts();

    // Unscaled, so loads and countdowns don't follow the game's time scale.
    double now() const { return engine.clock().unscaledTime(); }
    Vec2 screenSize() const {
        const Screen& s = engine.service<Screen>();
        return {float(s.width()), float(s.height())};
    }
    // The list holds plain pointers and owns none of them: an advert adds itself when constructed
    // and must take itself out when destroyed.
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
    // Anchors ask for the kept strips every frame; they change only when an advert opens,
    // shuts or is rebuilt, or the screen's size changes.
    long shownChanges = 0;
    struct KeptStrips {
        long at = -1;
        Vec2 screen;
        AdInsets kept;
    } keptStrips;
    std::unique_ptr<HouseVideo> video;
};

// One advert of the network: its load, its widgets while on screen.
class HouseAdvert {
public:
    // `keep` is the share that holds the state alive and `adverts` the reference used for the
    // work. They are separate because the video passes no share.
    HouseAdvert(std::shared_ptr<HouseAdverts> keep, HouseAdverts& adverts, std::string unit,
                const char* kind)
        : keep_(std::move(keep)), adverts_(adverts), unit_(std::move(unit)), kind_(kind) {
        adverts_.add(this);
    }
    // Runs after the derived part has gone, so it calls nothing virtual. HouseAdverts must still
    // be there for remove(): keep_ is released only after this body, and the video is destroyed
    // first thing in ~HouseAdverts().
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
        dismiss(root_);
        root_ = Ref<SceneObject>(&build(adverts_.screenSize()));
        ++adverts_.shownChanges;
    }

    virtual bool isFullScreen() const { return false; }
    bool isShown() const { return bool(root_); }
    virtual bool closable() const { return false; }
    virtual void closeByPlayer() {}
    // The number of this opening, counted across the full-screen adverts; the highest among those
    // shown is on top.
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
    virtual SceneObject& build(Vec2 screen) = 0;

    void open() {
        root_ = Ref<SceneObject>(&build(adverts_.screenSize()));
        ++adverts_.shownChanges;
        if (!isFullScreen()) return;
        openedAt = ++adverts_.opened;
        holding_ = true;
        adverts_.engine.system<Input>().hold();
    }
    // Not virtual: an advert going away while shown lets the input go too.
    void shut() {
        dismiss(root_);
        ++adverts_.shownChanges;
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
    // `adverts` is copied and not moved into the first argument, because the second one
    // dereferences it in the same call.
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
    // Its strip, from the edge in, while on screen.
    void keep(const AdvertLayout& l, AdInsets& kept) const {
        if (!isShown()) return;
        const ScreenRect strip = l.banner(size_, position_);
        if (position_ == AdPosition::Top)
            kept.top = std::max(kept.top, l.screen.y - strip.min.y);
        else
            kept.bottom = std::max(kept.bottom, strip.max.y);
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
    SceneObject& build(Vec2 screen) override {
        return buildBanner(screen, size_, position_, russian());
    }

    AdSize size_;
    AdPosition position_;
    bool wanted_ = false;
    bool destroyed_ = false;
};

class HouseInterstitial final : public HouseAdvert, public InterstitialAd {
public:
    HouseInterstitial(std::shared_ptr<HouseAdverts> adverts, std::string unit)
        : HouseAdvert(adverts, *adverts, std::move(unit), "interstitial") {}

    void load(const AdRequest& /*request*/) override {
        // Ignored while the advert is open, so the next one can be loaded only after this one has
        // closed.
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
    // Checks the time itself, because LocalAdNetwork::close() comes here without asking closable()
    // first.
    void closeByPlayer() override {
        if (closable()) shut();
    }

private:
    void tickShown(double /*now*/) override {
        if (SceneObject* close = closeButton_.get(); close && !close->activeSelf() && closable())
            close->setActive(true);
    }
    SceneObject& build(Vec2 screen) override {
        InterstitialScreen shown =
            buildInterstitial(screen, russian(), [this] { closeByPlayer(); });
        // The close button waits: the player sees the advert for a moment first.
        shown.close.setActive(closable());
        closeButton_ = Ref<SceneObject>(&shown.close);
        return shown.root;
    }

    double shownAt_ = 0;
    bool destroyed_ = false;
    Ref<SceneObject> closeButton_;
};

}  // namespace

class HouseVideo final : public HouseAdvert, public RewardedVideo {
public:
    explicit HouseVideo(HouseAdverts& adverts) : HouseAdvert({}, adverts, {}, "rewarded video") {}
    // No payment outlives the video, nor its handlers.
    ~HouseVideo() override { worker_.stop(); }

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
    // The worker calls handlers under this lock: a removal waits for a payment under way, and
    // a removed handler is not called afterwards (its owner may be going).
    int addRewardHandler(RewardHandler handler) override {
        std::lock_guard lock(handlersMutex_);
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void removeRewardHandler(int id) override {
        std::lock_guard lock(handlersMutex_);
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
    // The handlers registered when the video ended are paid on the worker; the frame goes on
    // meanwhile, and the next one waits for the worker at its start, so that what they hand
    // to the main thread is there on the frame after the close every time.
    void pay() {
        std::vector<int> ids;
        {
            std::lock_guard lock(handlersMutex_);
            for (auto& h : handlers_) ids.push_back(h.first);
        }
        const std::shared_ptr<MainThreadQueue>& queue = adverts_.engine.mainThread();
        auto promise = std::make_shared<MainThreadQueue::Promise>(queue->promise());
        auto job = [this, ids = std::move(ids), weakQueue = std::weak_ptr(queue), promise,
                    unit = unit_] {
            std::string failure = payNow(ids);
            // Told on the main thread, in the frame that sees the reward.
            if (auto q = weakQueue.lock())
                q->post([unit, failure] {
                    log::info(str("Adverts: rewarded video \"", unit, "\" paid"));
                    if (!failure.empty())
                        log::error(str("Adverts: a reward handler failed: ", failure));
                });
            promise->keep();
        };
        if (!worker_.give(job)) job();
    }
    // Calls the handlers of `ids` that are still there; gives the last failure, if any.
    std::string payNow(const std::vector<int>& ids) {
        const AdReward reward{LocalAdNetwork::kRewardType, LocalAdNetwork::kRewardAmount};
        std::string failure;
        std::lock_guard lock(handlersMutex_);
        for (int id : ids) {
            auto it = std::find_if(handlers_.begin(), handlers_.end(),
                                   [id](const auto& h) { return h.first == id; });
            if (it == handlers_.end() || !it->second) continue;
            // A copy: the handler may remove itself.
            RewardHandler handler = it->second;
            try {
                handler(reward);
            } catch (const std::exception& e) {
                failure = e.what();
            } catch (...) {
                failure = "unknown failure";
            }
        }
        return failure;
    }
    SceneObject& build(Vec2 screen) override {
        VideoScreen shown = buildVideo(screen, russian(), [this] { closeByPlayer(); });
        // Every text the countdown shows is made now, not while it plays.
        for (std::size_t i = 0; i < texts_.size(); ++i) texts_[i] = rewardInText(int(i), russian());
        countdown_ = Ref<UIText>(&shown.countdown);
        shown_ = -1;
        showCountdown();
        return shown.root;
    }

    std::recursive_mutex handlersMutex_;  // a handler on the worker may remove handlers
    std::vector<std::pair<int, RewardHandler>> handlers_;
    std::vector<std::pair<int, MissHandler>> missHandlers_;
    int lastId_ = 0;
    double shownAt_ = 0;
    int shown_ = -1;
    std::array<std::string, 6> texts_;
    Ref<UIText> countdown_;
    RewardWorker worker_;  // last: gone first, before what its payments use
};

// Making the video comes to add(), which creates the ticker, so ticks run before the game has
// asked for any advert.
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
        t->findComponent<FrameTicker>()->tick = nullptr;
        engine.destroy(*t);
    }
    engine.service<Screen>().onResize.remove(this, &HouseAdverts::onResize);
    engine.system<Input>().onBackWhileHeld.remove(this, &HouseAdverts::onBack);
}

void HouseAdverts::add(HouseAdvert* advert) {
    all.push_back(advert);
    ++shownChanges;
    if (ticker || engine.hasQuit()) return;
    SceneObject& o = engine.createObject("House adverts");
    engine.keepAcrossLoads(o);
    // Ticks the adverts (loads, countdowns) once a frame.
    o.addComponent<FrameTicker>().tick = [this] { tick(); };
    ticker = Ref<SceneObject>(&o);
}

void HouseAdverts::remove(HouseAdvert* advert) {
    auto it = std::find(all.begin(), all.end(), advert);
    if (it == all.end()) return;
    ++shownChanges;
    if (ticking)
        *it = nullptr;
    else
        all.erase(it);
}

void HouseAdverts::tick() {
    ticking = true;
    const double t = now();
    // Goes by index and reads the size afresh, because a handler may create an advert here and the
    // vector may move; the new one is ticked in this same pass.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]) all[i]->tick(t);
    ticking = false;
    std::erase(all, nullptr);
}

void HouseAdverts::onResize() {
    for (HouseAdvert* a : all)
        if (a) a->rebuild();
}

// Concerns the top advert alone: while that one can't be closed yet, the press does nothing, and
// an advert under it isn't tried.
void HouseAdverts::onBack() {
    if (HouseAdvert* a = top(); a && a->closable()) a->closeByPlayer();
}

// Banners don't count. With an interstitial opened as number 3 and the video as number 4, the
// video is found, wherever they stand in the list.
HouseAdvert* HouseAdverts::top() const {
    HouseAdvert* found = nullptr;
    for (HouseAdvert* a : all)
        if (a && a->isFullScreen() && a->isShown() && (!found || a->openedAt > found->openedAt))
            found = a;
    return found;
}

// --- The network ---

LocalAdNetwork::LocalAdNetwork(Engine& engine) : adverts_(std::make_shared<HouseAdverts>(engine)) {}

// Lets go of the network's share only. Banners and interstitials still held by the game keep
// HouseAdverts, and with it the ticker, running.
LocalAdNetwork::~LocalAdNetwork() = default;

// The first call counts and a later id is ignored. Loads and shows don't wait for it.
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

// The same object at each call, owned by HouseAdverts: the reference must not outlive that.
RewardedVideo& LocalAdNetwork::rewardedVideo() {
    return *adverts_->video;
}

// Takes effect with the next load; one already waiting still finishes at its time.
void LocalAdNetwork::setFill(Fill fill) {
    adverts_->fill = fill;
}
void LocalAdNetwork::setLoadDelay(double seconds) {
    // A negative delay becomes 0, which still loads on the next tick and not inside the call,
    // unlike an instant fill.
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
    // The video is in the list as a full-screen advert too, so it has to be left out by its
    // address. Null slots can turn up when this is asked during a tick.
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
// Does what the top advert's own button would: an interstitial not yet closable stays open, and a
// video closes without its reward.
void LocalAdNetwork::close() {
    if (HouseAdvert* a = adverts_->top()) a->closeByPlayer();
}
AdvertLayout LocalAdNetwork::layout() const {
    return AdvertLayout(adverts_->screenSize());
}

AdInsets LocalAdNetwork::keptInsets() const {
    HouseAdverts::KeptStrips& strips = adverts_->keptStrips;
    const Vec2 screen = adverts_->screenSize();
    if (strips.at == adverts_->shownChanges && strips.screen == screen) return strips.kept;
    AdInsets kept;
    const AdvertLayout l(screen);
    for (HouseAdvert* a : adverts_->all)
        if (auto* banner = dynamic_cast<const HouseBanner*>(a)) banner->keep(l, kept);
    strips = {adverts_->shownChanges, screen, kept};
    return kept;
}

// Null when the network in use is of another kind, so callers must check.
LocalAdNetwork* localAdNetwork() {
    return dynamic_cast<LocalAdNetwork*>(&adNetwork());
}

}  // namespace engine
