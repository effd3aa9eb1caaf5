#pragma once
// Templates: one file each in the templates folder; the template's name is its root object's
// name. A template's original is loaded once, on first use, and is never active: copies of it
// are made with Engine::copy.
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/settings.h"

namespace engine {

class Engine;

class TemplateLibrary {
public:
    // Templates whose files use other templates load one inside the other, at most this deep.
    static constexpr std::size_t kMaxTemplateNesting = 8;

    explicit TemplateLibrary(Engine& engine) : engine_(engine) {}

    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& folder() const { return folder_; }

    // The template's original, loading its file on first use. Throws SceneFileError.
    Ref<SceneObject> require(const std::string& name);
    // As require, but a missing or refused template is logged and reads none.
    Ref<SceneObject> find(const std::string& name);
    // Registers a template built from a document (tests and tools build them in code).
    Ref<SceneObject> add(const Json& document, const std::string& label);
    bool isLoaded(const std::string& name) const { return loaded_.count(name) > 0; }

private:
    Engine& engine_;
    std::filesystem::path folder_;
    std::unordered_map<std::string, Ref<SceneObject>> loaded_;
    std::vector<std::string> loading_;  // the chain being loaded, to refuse loops
};

}  // namespace engine
