#pragma once
// Scenes by build index. Loads happen at the end of a frame: the current scene's objects
// (except those kept across loads) are disabled and destroyed, then the new scene's objects
// are created in file order and get onCreate and onEnable, parents before children; their
// onBegin runs before the next frame. A file that is refused leaves the current scene as it is.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/event.h"

namespace engine {

class Engine;
using Json = nlohmann::json;

// The progress of a background load, as its caller sees it.
class SceneLoad {
public:
    int buildIndex() const { return buildIndex_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    int buildIndex_ = -1;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void setBuildList(std::vector<std::filesystem::path> files) { buildList_ = std::move(files); }
    // Reads {"scenes": ["startup.json", ...]}, paths relative to the list's folder. Entries
    // must be .json files inside that folder (no absolute paths, "." or ".." steps) and the
    // list cannot be empty. Throws SceneFileError naming the entry.
    void loadBuildList(const std::filesystem::path& listFile);
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    const std::filesystem::path& sceneFile(int buildIndex) const;
    int currentBuildIndex() const;

    // Replaces the current scene at the end of this frame (a later request replaces an
    // earlier one that has not happened yet). Either kind of load waits, the current scene
    // running on, while the scene's file or its templates name a sprite whose file has not
    // come yet (resources::await).
    void load(int buildIndex);
    // Reads the file on another thread while the current scene runs on; the switch happens
    // at the end of the next frame (waiting for the read if it is not finished), so replays
    // stay frame-exact.
    std::shared_ptr<const SceneLoad> loadInBackground(int buildIndex);
    // Outside a frame only (start-up, tests, tools). False, with the error logged, when the
    // file is refused.
    bool loadNow(int buildIndex);
    bool loadFileNow(const std::filesystem::path& file, int buildIndex = -1);

    // Raised when a scene's file has been read, before any of its objects is made: what the
    // scene's objects draw from (the random generator) can be set for it here.
    Event<int> onSceneLoading;
    // Raised when the scene before has been torn down, before the new one's objects are made.
    Event<int> onSceneCleared;
    // Raised after a scene has been loaded and its objects created.
    Event<int> onSceneLoaded;

    // The engine calls this at the end of each frame.
    void applyPending();

private:
    struct Pending;  // a load waiting for the end of the frame, with its file being read
    bool validIndex(int buildIndex) const;
    bool waitsForSprites(Pending& p);
    bool perform(int buildIndex, const std::filesystem::path& file, const Json& document);

    Engine& engine_;
    std::vector<std::filesystem::path> buildList_;
    std::unique_ptr<Pending> pending_;
};

}  // namespace engine
