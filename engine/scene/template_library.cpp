/*
 * Loads templates from JSON files on demand and keeps one original of each in loaded_. A lookup
 * goes through require, which returns a loaded original at once or builds the file's objects,
 * commits them and stores the first. Files that use other templates re-enter require, so loading_
 * holds the chain in progress. add skips the folder and registers a document directly.
 */
#include "engine/scene/template_library.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene_file.h"

namespace engine {
namespace {
// Template names become file names: keep them to plain names so a scene cannot reach
// outside the templates folder.
bool isPlainName(const std::string& name) {
    // The cast matters because isalnum is undefined for negative char values.
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
}
}  // namespace

Ref<SceneObject> TemplateLibrary::require(const std::string& name) {
    // This comes before the name check, so a template registered through add is found whatever its
    // name. An entry whose Ref has become empty is loaded again.
    if (auto it = loaded_.find(name); it != loaded_.end() && it->second) return it->second;
    if (!isPlainName(name))
        throw SceneFileError(folder_.string(), "", quote(name) + " is not a template name");
    // With A using B and B using A, loading_ is [A, B] when A is asked for again, and the message
    // reads "A -> B -> A".
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        std::string chain;
        for (const auto& n : loading_) chain += n + " -> ";
        throw SceneFileError((folder_ / (name + ".json")).string(), "",
                             "templates refer to each other in a loop: " + chain + name);
    }
    std::filesystem::path file = folder_ / (name + ".json");
    // Each template loaded inside another deepens the loaders' recursion.
    if (loading_.size() >= kMaxTemplateNesting)
        throw SceneFileError(
            file.string(), "",
            str("templates nest more than ", kMaxTemplateNesting, " deep (each loading the next)"));
    if (folder_.empty() || !std::filesystem::exists(file))
        throw SceneFileError(file.string(), "", "no template " + quote(name));
    loading_.push_back(name);
    try {
        Json doc = readJsonFile(file);
        auto staged = buildTemplateObjects(engine_, doc, file.string(), name);
        engine_.objects().commitAsTemplate(staged);
        loaded_[name] = Ref<SceneObject>(staged.front());
    } catch (...) {
        // The chain is unwound on failure too; otherwise the next request for this name would be
        // refused as a loop.
        loading_.pop_back();
        throw;
    }
    loading_.pop_back();
    return loaded_[name];
}

Ref<SceneObject> TemplateLibrary::find(const std::string& name) {
    try {
        return require(name);
    } catch (const SceneFileError& e) {
        log::error(e.what());
        return {};
    }
}

Ref<SceneObject> TemplateLibrary::add(const Json& document, const std::string& label) {
    std::string name =
        document.is_object() && document.contains("name") && document.at("name").is_string()
            ? document.at("name").get<std::string>()
            : std::string();
    auto staged = buildTemplateObjects(engine_, document, label, name);
    engine_.objects().commitAsTemplate(staged);
    // An entry already under this name is replaced, so later require calls return the new
    // original.
    loaded_[name] = Ref<SceneObject>(staged.front());
    return loaded_[name];
}

}  // namespace engine
