#include "engine/scene/scene_manager.h"

#include <future>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene_file.h"

namespace engine {

struct SceneManager::Pending {
    int buildIndex = -1;
    std::filesystem::path file;
    std::future<Json> document;
    std::uint64_t requestFrame = 0;
    bool background = false;
    std::shared_ptr<SceneLoad> progress;
};

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() {
    if (pending_ && pending_->document.valid()) pending_->document.wait();
}

namespace {
// Build-list entries name .json files inside the list's own folder: relative paths of plain
// names, no "." or ".." steps, nothing a hostile list could use to read other files.
const char* entryProblem(const std::string& entry) {
    if (entry.empty()) return "is empty";
    for (char c : entry)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':')
            return "holds a character a scene file name cannot";
    if (entry.front() == '/') return "is an absolute path";
    std::size_t begin = 0;
    while (true) {
        std::size_t end = entry.find('/', begin);
        std::string_view step = std::string_view(entry).substr(
            begin, end == std::string::npos ? std::string::npos : end - begin);
        if (step.empty() || step == "." || step == "..")
            return "has an empty, \".\" or \"..\" step";
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    if (std::filesystem::path(entry).extension() != ".json") return "is not a .json file";
    return nullptr;
}
}  // namespace

void SceneManager::loadBuildList(const std::filesystem::path& listFile) {
    Json doc = readJsonFile(listFile);
    LoadContext ctx;
    ctx.file = listFile.string();
    if (!doc.is_object() || !doc.contains("scenes") || !doc.at("scenes").is_array())
        ctx.fail("expected {\"scenes\": [\"file.json\", ...]}");
    for (const auto& [key, value] : doc.items())
        if (key != "scenes") ctx.fail("unknown key " + quote(key));
    LoadContext::Step list(ctx, "scenes");
    const Json& scenes = doc.at("scenes");
    if (scenes.empty()) ctx.fail("the build list names no scenes");
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        LoadContext::Step item(ctx, std::string(1, '[').append(std::to_string(i)).append("]"));
        const Json& entry = scenes.at(i);
        if (!entry.is_string()) ctx.fail("every scene entry must be a file name");
        std::string name = entry.get<std::string>();
        if (const char* problem = entryProblem(name))
            ctx.fail("the entry " + quote(name) + " " + problem +
                     ": entries are .json files inside the scenes folder (\"level.json\" or "
                     "\"worlds/level.json\")");
        files.push_back(listFile.parent_path() / name);
    }
    buildList_ = std::move(files);
}

const std::filesystem::path& SceneManager::sceneFile(int buildIndex) const {
    ENGINE_ASSERT(validIndex(buildIndex),
                  "no scene with build index " + std::to_string(buildIndex));
    return buildList_[static_cast<std::size_t>(buildIndex)];
}

int SceneManager::currentBuildIndex() const {
    return engine_.currentScene().buildIndex;
}

bool SceneManager::validIndex(int buildIndex) const {
    return buildIndex >= 0 && buildIndex < sceneCount();
}

void SceneManager::load(int buildIndex) {
    if (!validIndex(buildIndex)) {
        log::error(str("cannot load scene ", buildIndex, ": the build list has ", sceneCount(),
                       " scenes"));
        return;
    }
    Pending p;
    p.buildIndex = buildIndex;
    p.file = sceneFile(buildIndex);
    std::promise<Json> ready;
    try {
        ready.set_value(readJsonFile(p.file));
    } catch (...) {
        ready.set_exception(std::current_exception());
    }
    p.document = ready.get_future();
    p.requestFrame = engine_.clock().frame();
    pending_ = std::make_unique<Pending>(std::move(p));
}

#ifdef __EMSCRIPTEN__
// A browser page has no thread to read on (and its std::async never returns): the file is
// read when the load is applied.
constexpr std::launch kBackgroundRead = std::launch::deferred;
#else
constexpr std::launch kBackgroundRead = std::launch::async;
#endif

std::shared_ptr<const SceneLoad> SceneManager::loadInBackground(int buildIndex) {
    auto progress = std::make_shared<SceneLoad>();
    progress->buildIndex_ = buildIndex;
    if (!validIndex(buildIndex)) {
        log::error(str("cannot load scene ", buildIndex, ": the build list has ", sceneCount(),
                       " scenes"));
        progress->done_ = progress->failed_ = true;
        return progress;
    }
    Pending p;
    p.buildIndex = buildIndex;
    p.file = sceneFile(buildIndex);
    p.document = std::async(kBackgroundRead, [file = p.file] { return readJsonFile(file); });
    p.requestFrame = engine_.clock().frame();
    p.background = true;
    p.progress = progress;
    pending_ = std::make_unique<Pending>(std::move(p));
    return progress;
}

void SceneManager::applyPending() {
    if (!pending_) return;
    // A background load always lets the current scene run one more frame.
    if (pending_->background && engine_.clock().frame() <= pending_->requestFrame) return;
    std::unique_ptr<Pending> taken = std::move(pending_);
    Pending& p = *taken;
    bool ok = false;
    try {
        Json doc = p.document.get();
        ok = perform(p.buildIndex, p.file, doc);
    } catch (const SceneFileError& e) {
        log::error(str("scene ", p.buildIndex, " not loaded: ", e.what()));
    }
    if (p.progress) {
        p.progress->done_ = true;
        p.progress->failed_ = !ok;
    }
}

bool SceneManager::loadNow(int buildIndex) {
    if (!validIndex(buildIndex)) {
        log::error(str("cannot load scene ", buildIndex, ": the build list has ", sceneCount(),
                       " scenes"));
        return false;
    }
    return loadFileNow(sceneFile(buildIndex), buildIndex);
}

bool SceneManager::loadFileNow(const std::filesystem::path& file, int buildIndex) {
    ENGINE_ASSERT(!engine_.inFrame(), "loadNow inside a frame: use load()");
    try {
        return perform(buildIndex, file, readJsonFile(file));
    } catch (const SceneFileError& e) {
        log::error(str("scene ", buildIndex, " not loaded: ", e.what()));
        return false;
    }
}

bool SceneManager::perform(int buildIndex, const std::filesystem::path& file,
                           const Json& document) {
    onSceneLoading.raise(buildIndex);
    // Build first: a refused file must leave the running scene untouched.
    std::vector<SceneObject*> staged = buildSceneObjects(engine_, document, file.string());
    engine_.objects().replaceScene(staged, buildIndex, file,
                                   [&] { onSceneCleared.raise(buildIndex); });
    onSceneLoaded.raise(buildIndex);
    return true;
}

}  // namespace engine
