#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <exception>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/template_library.h"

namespace engine {

struct SceneManager::Pending {
    int buildIndex = -1;
    std::filesystem::path file;
    std::future<Json> document;
    std::uint64_t requestFrame = 0;
    bool background = false;
    std::shared_ptr<SceneLoad> progress;
    // While some sprites are awaited: the file once read, and the awaited sprites it (or a
    // template it names) names, which the load waits for.
    std::optional<Json> read;
    std::exception_ptr readFailed;
    std::vector<std::string> awaitedSprites;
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
    // The cast keeps bytes above 0x7F, negative where char is signed, from passing for control
    // characters, so UTF-8 names are accepted.
    for (char c : entry)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':')
            return "holds a character a scene file name cannot";
    if (entry.front() == '/') return "is an absolute path";
    std::size_t begin = 0;
    while (true) {
        std::size_t end = entry.find('/', begin);
        // "worlds/level.json" is checked as "worlds" and then "level.json"; "a//b.json" and "a/"
        // each give an empty step and are refused.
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

// Every awaited sprite that `doc` names, through the templates it names too: any string that is
// an awaited sprite's path, or a template's name. What code sets at run time is not seen; the
// page's first pack holds those (the menu's).
void namedAwaitedSprites(const Json& doc, const std::set<std::string, std::less<>>& awaited,
                         const std::filesystem::path& templates,
                         std::set<std::string>& seenTemplates, std::vector<std::string>& out) {
    if (doc.is_object() || doc.is_array()) {
        for (const Json& item : doc)
            namedAwaitedSprites(item, awaited, templates, seenTemplates, out);
        return;
    }
    if (!doc.is_string()) return;
    const std::string& text = doc.get_ref<const std::string&>();
    if (text.empty() || text.size() > 200) return;
    if (awaited.count(text)) {
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
        return;
    }
    if (templates.empty() || text.find('/') != std::string::npos ||
        !seenTemplates.insert(text).second)
        return;
    std::error_code ec;
    const std::filesystem::path file = templates / (text + ".json");
    if (!std::filesystem::is_regular_file(file, ec)) return;
    try {
        namedAwaitedSprites(readJsonFile(file), awaited, templates, seenTemplates, out);
    } catch (const SceneFileError&) {
        // Refused when the scene is built, with the error said there.
    }
}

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
    // Collected aside and moved into buildList_ only after the last entry has passed, so a refused
    // list leaves the previous one in force.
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
    // -1 for the scene that exists before the first load and for a file loaded without an index.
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
    // The file is read at once, but a failure is kept in the future and comes out in applyPending,
    // so both kinds of load report errors in the same place.
    std::promise<Json> ready;
    try {
        ready.set_value(readJsonFile(p.file));
    } catch (...) {
        ready.set_exception(std::current_exception());
    }
    p.document = ready.get_future();
    p.requestFrame = engine_.clock().frame();
    // Dropping an earlier request whose read runs on another thread waits for that read, as the
    // destructor of a std::async future does.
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
        // The caller still gets an object it can poll, already done and failed, instead of a null
        // pointer.
        progress->done_ = progress->failed_ = true;
        return progress;
    }
    Pending p;
    p.buildIndex = buildIndex;
    p.file = sceneFile(buildIndex);
    // The lambda owns a copy of the path, since p is moved from below while the read may still be
    // running.
    p.document = std::async(kBackgroundRead, [file = p.file] { return readJsonFile(file); });
    // With a request made at clock frame 10, applyPending passes it over while the clock reads 10
    // and takes it from 11 on.
    p.requestFrame = engine_.clock().frame();
    p.background = true;
    p.progress = progress;
    pending_ = std::make_unique<Pending>(std::move(p));
    return progress;
}

bool SceneManager::waitsForSprites(Pending& p) {
    if (!p.read) {
        std::vector<std::string> paths = resources::awaitedPaths(ResourceKind::Sprite);
        if (paths.empty()) return false;
        try {
            p.read = p.document.get();
        } catch (...) {
            p.readFailed = std::current_exception();  // said as the load is applied
            return false;
        }
        const std::set<std::string, std::less<>> awaited(paths.begin(), paths.end());
        std::set<std::string> seen;
        namedAwaitedSprites(*p.read, awaited, engine_.templates().folder(), seen, p.awaitedSprites);
        if (!p.awaitedSprites.empty())
            log::info(str("Scene ", p.buildIndex, " waits for ", p.awaitedSprites.size(),
                          " sprites to come"));
    }
    std::erase_if(p.awaitedSprites, [](const std::string& path) {
        return !resources::awaiting(ResourceKind::Sprite, path);
    });
    return !p.awaitedSprites.empty();
}

void SceneManager::applyPending() {
    if (!pending_) return;
    // A background load always lets the current scene run one more frame.
    if (pending_->background && engine_.clock().frame() <= pending_->requestFrame) return;
    // A scene that draws sprites still on their way waits for them; the current one runs on
    // (the menu shows its loading text meanwhile).
    if (waitsForSprites(*pending_)) return;
    std::unique_ptr<Pending> taken = std::move(pending_);
    Pending& p = *taken;
    bool ok = false;
    try {
        if (p.readFailed) std::rethrow_exception(p.readFailed);
        Json doc = p.read ? std::move(*p.read) : p.document.get();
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
