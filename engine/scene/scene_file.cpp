#include "engine/scene/scene_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/template_library.h"

namespace engine {

Json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneFileError(file.string(), "", "cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw SceneFileError(file.string(), "", std::string("not valid JSON: ") + e.what());
    }
}

namespace {

struct PendingComponent {
    Component* component;
    const Json* json;
    std::string place;  // path step of the component, for its field errors
};

class Builder {
public:
    Builder(Engine& engine, std::string fileLabel) : engine_(engine) {
        ctx_.file = std::move(fileLabel);
        ctx_.findObject = [this](const std::string& id) -> SceneObject* {
            auto it = ids_.find(id);
            if (it == ids_.end()) return nullptr;
            if (!it->second) ctx_.fail("\"" + id + "\" names more than one object; give them ids");
            return it->second;
        };
        // A template's own refusal is told at the place in this file that names it.
        ctx_.findTemplate = [this](const std::string& name) -> SceneObject* {
            try {
                return engine_.templates().require(name).get();
            } catch (const SceneFileError& e) {
                ctx_.fail(str("template \"", name, "\" cannot be used: ", e.what()));
            }
        };
    }

    std::vector<SceneObject*> buildScene(const Json& doc) {
        return guarded([&] {
            json_access::requireObject(doc, ctx_);
            for (const auto& [key, value] : doc.items())
                if (key != "objects") ctx_.fail("unknown key \"" + key + "\"");
            if (!doc.contains("objects")) ctx_.fail("a scene file needs \"objects\"");
            LoadContext::Step step(ctx_, "objects");
            const Json& list = doc.at("objects");
            std::size_t n = json_access::arraySize(list, ctx_);
            for (std::size_t i = 0; i < n; ++i) {
                LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
                buildObject(list.at(i), nullptr);
            }
        });
    }

    std::vector<SceneObject*> buildTemplate(const Json& doc, const std::string& expectedName) {
        return guarded([&] {
            SceneObject& root = buildObject(doc, nullptr);
            if (root.name() != expectedName)
                ctx_.fail("the root object is named \"" + root.name() +
                          "\" but a template's root must be named like its file (\"" +
                          expectedName + "\")");
        });
    }

private:
    template <class F>
    std::vector<SceneObject*> guarded(F&& build) {
        try {
            build();
            applySettings();
        } catch (...) {
            engine_.discardStaged(order_);
            throw;
        }
        return order_;
    }

    SceneObject& buildObject(const Json& j, SceneObject* parent) {
        json_access::requireObject(j, ctx_);
        static const char* kKeys[] = {"id",    "name",     "tag",        "active",  "position",
                                      "rotation", "scale", "components", "children"};
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* k : kKeys) known |= (key == k);
            if (!known) ctx_.fail("unknown key \"" + key + "\"");
        }
        if (!j.contains("name")) ctx_.fail("an object needs a \"name\"");
        std::string name;
        readField(j, "name", name);
        SceneObject& o = engine_.stageObject(name);
        order_.push_back(&o);
        LoadContext::Step step(ctx_, "(" + name + ")");

        if (j.contains("id")) {
            std::string id;
            readField(j, "id", id);
            if (explicitIds_.count(id)) ctx_.fail("two objects have the id \"" + id + "\"");
            explicitIds_.insert({id, &o});
            ids_[id] = &o;
        } else if (!explicitIds_.count(name)) {
            // Name as id: a second object of the same name makes the name ambiguous.
            auto [it, inserted] = ids_.insert({name, &o});
            if (!inserted) it->second = nullptr;
        }
        if (j.contains("tag")) {
            std::string tag;
            readField(j, "tag", tag);
            o.setTag(tag);
        }
        if (j.contains("active")) {
            bool active = true;
            readField(j, "active", active);
            o.setActive(active);
        }
        Vec3 position{}, scale = Vec3::one();
        float rotation = 0;
        if (j.contains("position")) readField(j, "position", position);
        if (j.contains("rotation")) readField(j, "rotation", rotation);
        if (j.contains("scale")) {
            readField(j, "scale", scale);
            if (j.at("scale").size() == 2) scale.z = 1;
        }
        o.placement().setLocalPosition(position);
        o.placement().setLocalRotation(rotation);
        o.placement().setLocalScale(scale);
        if (parent) o.setParent(parent, false);

        if (j.contains("components")) {
            LoadContext::Step list(ctx_, "components");
            const Json& comps = j.at("components");
            std::size_t n = json_access::arraySize(comps, ctx_);
            for (std::size_t i = 0; i < n; ++i) {
                const Json& cj = comps.at(i);
                LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
                json_access::requireObject(cj, ctx_);
                if (!cj.contains("type")) ctx_.fail("a component needs a \"type\"");
                std::string typeName;
                readField(cj, "type", typeName);
                const ComponentType* type = registry().find(typeName);
                if (!type) ctx_.fail("unknown component type \"" + typeName + "\"");
                Component& c = o.attach(type->make());
                if (cj.contains("enabled")) {
                    bool enabled = true;
                    readField(cj, "enabled", enabled);
                    c.setEnabled(enabled);
                }
                pending_.push_back({&c, &cj, ctx_.place() + ":" + typeName});
            }
        }
        if (j.contains("children")) {
            LoadContext::Step list(ctx_, "children");
            const Json& kids = j.at("children");
            std::size_t n = json_access::arraySize(kids, ctx_);
            for (std::size_t i = 0; i < n; ++i) {
                LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
                buildObject(kids.at(i), &o);
            }
        }
        return o;
    }

    template <class V>
    void readField(const Json& j, const char* key, V& out) {
        LoadContext::Step step(ctx_, key);
        FieldCodec<V>::load(out, j.at(key), ctx_);
    }

    // Settings come after every object of the file exists, so references may point forward.
    void applySettings() {
        for (const auto& p : pending_) {
            const ComponentType* type = registry().find(*p.component);
            LoadContext::Step step(ctx_, p.place);
            type->settings.loadObject(type->self(p.component), *p.json, ctx_, {"type", "enabled"});
        }
    }

    Engine& engine_;
    LoadContext ctx_;
    std::vector<SceneObject*> order_;
    std::vector<PendingComponent> pending_;
    std::unordered_map<std::string, SceneObject*> ids_;  // nullptr: ambiguous name
    std::unordered_map<std::string, SceneObject*> explicitIds_;
};

}  // namespace

std::vector<SceneObject*> buildSceneObjects(Engine& engine, const Json& document,
                                            const std::string& fileLabel) {
    return Builder(engine, fileLabel).buildScene(document);
}

std::vector<SceneObject*> buildTemplateObjects(Engine& engine, const Json& document,
                                               const std::string& fileLabel,
                                               const std::string& expectedName) {
    return Builder(engine, fileLabel).buildTemplate(document, expectedName);
}

}  // namespace engine
