#include "engine/scene/scene_file.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <typeindex>
#include <unordered_map>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/template_library.h"

namespace engine {

namespace {
// The parser's message quotes the last token it read, which may be most of the file.
std::string parserMessage(const char* what) {
    std::string_view text(what);
    constexpr std::size_t kLimit = 240;
    if (text.size() <= kLimit) return std::string(text);
    return std::string(text.substr(0, kLimit)) + "… (cut)";
}
}  // namespace

namespace {

// The documents read last, by file, with the text they were parsed from. Every run loads its
// world's scene and templates again, and parsing them is most of a load: a file whose text is
// what it was is copied from here instead. Comparing the text, not the file's time, keeps a
// file rewritten within the clock's granularity from being taken for the old one.
class ParsedFiles {
public:
    static constexpr std::size_t kMaxTextBytes = std::size_t(1) << 20;
    static constexpr std::size_t kMaxFiles = 64;

    std::optional<Json> find(const std::filesystem::path& file, const std::string& text) {
        std::lock_guard lock(mutex_);
        auto it = files_.find(file.native());
        if (it == files_.end() || it->second.text != text) return std::nullopt;
        return it->second.doc;
    }
    void keep(const std::filesystem::path& file, std::string text, const Json& doc) {
        // Copying a document recurses as deep as it nests; hostile files nest thousands deep.
        if (text.size() > kMaxTextBytes || nestingOf(text) > kMaxNesting) return;
        std::lock_guard lock(mutex_);
        if (files_.size() >= kMaxFiles && !files_.count(file.native())) files_.clear();
        files_[file.native()] = {std::move(text), doc};
    }

private:
    static constexpr int kMaxNesting = 256;
    // How deep the text's arrays and objects nest, strings skipped.
    static int nestingOf(const std::string& text) {
        int depth = 0, deepest = 0;
        bool inString = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                deepest = std::max(deepest, ++depth);
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return deepest;
    }
    struct Parsed {
        std::string text;
        Json doc;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Parsed> files_;
};

ParsedFiles& parsedFiles() {
    static ParsedFiles files;
    return files;
}

}  // namespace

Json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneFileError(file.string(), "", "cannot open the file");
    std::stringstream read;
    read << in.rdbuf();
    std::string text = std::move(read).str();
    if (std::optional<Json> known = parsedFiles().find(file, text)) return std::move(*known);
    try {
        Json doc = json_text::parse(text);
        parsedFiles().keep(file, std::move(text), doc);
        return doc;
    } catch (const Json::exception& e) {
        // Parse errors, and numbers no double holds (1e400), which the parser reports apart.
        throw SceneFileError(file.string(), "", "not valid JSON: " + parserMessage(e.what()));
    }
}

namespace {

// Levels of nesting above the objects a template's file is building, when it is loaded for
// an instance: the template's objects land that deep, and the builders' recursion is that
// deep on this thread already.
thread_local int tLevelsAbove = 0;

// Placement numbers beyond this are no real layout, and make physics and drawing misbehave.
constexpr float kPlacementLimit = 100000;

// A component whose fields are read in the second pass: one the file attaches ("component"
// and "enabled" are not fields) or one an instance's override changes.
struct PendingComponent {
    Component* component;
    const Json* json;
    std::string place;  // path step of the component, for its field errors
    bool isOverride = false;
};

const std::initializer_list<std::string_view> kComponentKeys = {"component", "enabled"};
const std::initializer_list<std::string_view> kOverrideKeys = {"object", "component", "index",
                                                               "enabled"};

bool isOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    for (auto k : keys)
        if (key == k) return true;
    return false;
}

// The needed class by its registered name (what files write), else by its C++ name.
std::string classNameOf(const std::type_info& type) {
    if (const ComponentType* t = registry().find(type)) return t->name;
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return out;
}

class Builder {
public:
    Builder(Engine& engine, std::string fileLabel) : engine_(engine), levelsAbove_(tLevelsAbove) {
        ctx_.file = std::move(fileLabel);
        ctx_.findObject = [this](const std::string& id) { return findObject(id); };
        // A template a field names is no part of this hierarchy.
        ctx_.findTemplate = [this](const std::string& name) { return requireTemplate(name, 0); };
    }

    std::vector<SceneObject*> buildScene(const Json& doc) {
        return guarded([&] {
            json_access::requireObject(doc, ctx_);
            for (const auto& [key, value] : doc.items())
                if (key != "objects") ctx_.fail("unknown key " + quote(key));
            if (!doc.contains("objects")) ctx_.fail("a scene file needs \"objects\"");
            LoadContext::Step step(ctx_, "objects");
            const Json& list = doc.at("objects");
            std::size_t n = json_access::arraySize(list, ctx_);
            for (std::size_t i = 0; i < n; ++i) {
                LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
                buildEntry(list.at(i), nullptr);
            }
        });
    }

    std::vector<SceneObject*> buildTemplate(const Json& doc, const std::string& expectedName) {
        return guarded([&] {
            SceneObject& root = buildEntry(doc, nullptr);
            if (root.name() != expectedName)
                ctx_.fail("the root object is named " + quote(root.name()) +
                          " but a template's root must be named like its file (" +
                          quote(expectedName) + ")");
        });
    }

private:
    template <class F>
    std::vector<SceneObject*> guarded(F&& build) {
        try {
            build();
            checkNeeds();
            applySettings();
            countCopiesAhead();
        } catch (const SceneFileError&) {
            engine_.objects().discard(order_);
            throw;
        } catch (const std::exception& e) {
            // Whatever else a hostile file provokes is still told with the file's name.
            engine_.objects().discard(order_);
            throw SceneFileError(ctx_.file, ctx_.place(), str("cannot be loaded: ", e.what()));
        } catch (...) {
            engine_.objects().discard(order_);
            throw;
        }
        return order_;
    }

    // The level a new object lands on: 1 for the top of the hierarchy.
    int level() const { return levelsAbove_ + children_ + 1; }

    [[noreturn]] void failTooDeep() {
        ctx_.fail(
            str("objects nest more than ", kMaxSceneDepth, " levels deep",
                levelsAbove_ > 0 ? " (counting the levels above this template's instance)" : ""));
    }

    SceneObject& buildEntry(const Json& j, SceneObject* parent) {
        json_access::requireObject(j, ctx_);
        // Before recursing: a hostile nesting must not exhaust the stack.
        if (level() > kMaxSceneDepth) failTooDeep();
        if (j.contains("instance")) return buildInstance(j, parent);
        return buildObject(j, parent);
    }

    SceneObject& buildObject(const Json& j, SceneObject* parent) {
        onlyKeys(j, {"id", "name", "tag", "active", "position", "rotation", "scale", "components",
                     "children"});
        if (!j.contains("name")) ctx_.fail("an object needs a \"name\"");
        std::string name;
        readField(j, "name", name);
        charge(1, 0);
        SceneObject& o = engine_.objects().stage(name);
        order_.push_back(&o);
        LoadContext::Step step(ctx_, "(" + clip(name) + ")");

        registerId(j, o);
        readProperties(j, o);
        if (parent) o.setParent(parent, false);
        if (j.contains("components")) attachComponents(j.at("components"), o);
        buildChildren(j, o);
        return o;
    }

    // A copy of a template's original, changed by the entry: its root's properties, the
    // overrides of objects inside it, and children added under its root.
    SceneObject& buildInstance(const Json& j, SceneObject* parent) {
        onlyKeys(j, {"instance", "id", "name", "tag", "active", "position", "rotation", "scale",
                     "overrides", "children"});
        std::string templateName;
        readField(j, "instance", templateName);
        std::string label = templateName;
        if (j.contains("name")) readField(j, "name", label);
        LoadContext::Step step(ctx_, "(" + clip(label) + ")");
        SceneObject* original = nullptr;
        {
            LoadContext::Step at(ctx_, "instance");
            original = requireTemplate(templateName, level() - 1);
            // A template loaded before, for a shallower place, may not fit here.
            if (level() - 1 + heightOf(*original) > kMaxSceneDepth) failTooDeep();
            auto [objects, components] = sizeOf(*original);
            charge(objects, components);
        }
        CopyContext copies;
        std::vector<SceneObject*> staged;
        engine_.objects().stageCopy(*original, copies, staged);
        order_.insert(order_.end(), staged.begin(), staged.end());
        SceneObject& root = *staged.front();

        readProperties(j, root);
        registerId(j, root);
        if (parent) root.setParent(parent, false);
        if (j.contains("overrides")) {
            LoadContext::Step list(ctx_, "overrides");
            const Json& overrides = j.at("overrides");
            std::size_t n = json_access::arraySize(overrides, ctx_);
            for (std::size_t i = 0; i < n; ++i) {
                LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
                applyOverride(overrides.at(i), root, templateName);
            }
        }
        buildChildren(j, root);
        return root;
    }

    // {"object": "Panel/Title", "active": false, ...} changes the object's properties (and
    // may add "components"); with "component": "Type" (and "index" among several) it changes
    // that component's fields. Without "object" it is about the instance's root.
    void applyOverride(const Json& j, SceneObject& root, const std::string& templateName) {
        json_access::requireObject(j, ctx_);
        SceneObject* target = &root;
        if (j.contains("object")) {
            LoadContext::Step step(ctx_, "object");
            std::string path;
            FieldCodec<std::string>::load(path, j.at("object"), ctx_);
            std::string why;
            target = walk(root, path, why);
            if (!target)
                ctx_.fail("no object " + quote(path) + " in the instance of " +
                          quote(templateName) + ": " + why);
        }
        if (!j.contains("component")) {
            onlyKeys(j, {"object", "name", "tag", "active", "position", "rotation", "scale",
                         "components"});
            readProperties(j, *target);
            if (j.contains("components")) attachComponents(j.at("components"), *target);
            return;
        }
        std::string typeName;
        readField(j, "component", typeName);
        const ComponentType* type = registry().find(typeName);
        if (!type) {
            LoadContext::Step step(ctx_, "component");
            ctx_.fail("unknown component type " + quote(typeName));
        }
        // Such a field would be read as the override's own key: refuse rather than misread.
        for (auto key : kOverrideKeys)
            if (type->settings.field(key))
                ctx_.fail(str(typeName, " has a field named \"", key,
                              "\", which an override cannot tell from its own key"));
        std::vector<Component*> matches;
        for (const auto& c : target->components())
            if (registry().find(*c) == type) matches.push_back(c.get());
        if (matches.empty()) ctx_.fail(quote(target->name()) + " has no " + typeName);
        int index = 0;
        if (j.contains("index")) {
            readField(j, "index", index);
            if (index < 0 || static_cast<std::size_t>(index) >= matches.size()) {
                LoadContext::Step step(ctx_, "index");
                ctx_.fail(str(quote(target->name()), " has ", matches.size(), " ", typeName,
                              ": index ", index, " is out of range"));
            }
        } else if (matches.size() > 1) {
            ctx_.fail(str(quote(target->name()), " has ", matches.size(), " ", typeName,
                          ": say which with \"index\" (0 is the first)"));
        }
        Component& c = *matches[static_cast<std::size_t>(index)];
        if (j.contains("enabled")) {
            bool enabled = true;
            readField(j, "enabled", enabled);
            c.setEnabled(enabled);
        }
        pending_.push_back({&c, &j, ctx_.place() + ":" + typeName, true});
    }

    void readProperties(const Json& j, SceneObject& o) {
        if (j.contains("name")) {
            std::string name;
            readField(j, "name", name);
            o.setName(name);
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
        if (j.contains("position")) {
            Vec3 position{};
            readPlacement(j, "position", position);
            o.placement().setLocalPosition(position);
        }
        if (j.contains("rotation")) {
            float rotation = 0;
            readPlacement(j, "rotation", rotation);
            o.placement().setLocalRotation(rotation);
        }
        if (j.contains("scale")) {
            Vec3 scale = Vec3::one();
            readPlacement(j, "scale", scale);
            if (j.at("scale").size() == 2) scale.z = 1;
            o.placement().setLocalScale(scale);
        }
    }

    // An object is known by its "id", or by its name when it has none. A '/' in a reference
    // starts a path below the object, so ids cannot hold one.
    void registerId(const Json& j, SceneObject& o) {
        if (j.contains("id")) {
            std::string id;
            readField(j, "id", id);
            if (id.find('/') != std::string::npos) {
                LoadContext::Step step(ctx_, "id");
                ctx_.fail("an id cannot hold '/': it starts a path below an object");
            }
            if (explicitIds_.count(id)) ctx_.fail("two objects have the id " + quote(id));
            explicitIds_.insert({id, &o});
            ids_[id] = &o;
        } else if (!explicitIds_.count(o.name()) && o.name().find('/') == std::string::npos) {
            // Name as id: a second object of the same name makes the name ambiguous.
            auto [it, inserted] = ids_.insert({o.name(), &o});
            if (!inserted) it->second = nullptr;
        }
    }

    void attachComponents(const Json& comps, SceneObject& o) {
        LoadContext::Step list(ctx_, "components");
        std::size_t n = json_access::arraySize(comps, ctx_);
        for (std::size_t i = 0; i < n; ++i) {
            const Json& cj = comps.at(i);
            LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
            json_access::requireObject(cj, ctx_);
            if (!cj.contains("component")) ctx_.fail("a component needs a \"component\"");
            std::string typeName;
            readField(cj, "component", typeName);
            const ComponentType* type = registry().find(typeName);
            if (!type) ctx_.fail("unknown component type " + quote(typeName));
            charge(0, 1);
            // The class is named by "component" so that a field may be called "type".
            for (auto key : kComponentKeys)
                if (type->settings.field(key))
                    ctx_.fail(str(typeName, " has a field named \"", key,
                                  "\", which a component entry cannot tell from its own key"));
            Component& c = o.attach(type->make());
            if (cj.contains("enabled")) {
                bool enabled = true;
                readField(cj, "enabled", enabled);
                c.setEnabled(enabled);
            }
            pending_.push_back({&c, &cj, ctx_.place() + ":" + typeName});
        }
    }

    void buildChildren(const Json& j, SceneObject& o) {
        if (!j.contains("children")) return;
        LoadContext::Step list(ctx_, "children");
        const Json& kids = j.at("children");
        std::size_t n = json_access::arraySize(kids, ctx_);
        ++children_;
        for (std::size_t i = 0; i < n; ++i) {
            LoadContext::Step item(ctx_, "[" + std::to_string(i) + "]");
            buildEntry(kids.at(i), &o);
        }
        --children_;
    }

    // Counts what the file makes, refusing it before the object or component past the bound
    // is made: a file of a million entries must not be built to be refused.
    // `maker` names the component class that makes them ahead, if one does.
    void charge(long long objects, long long components, std::string_view maker = {}) {
        objects_ += objects;
        components_ += components;
        auto refuse = [&](long long made, long long added, const char* what, long long bound) {
            ctx_.fail(str("the file makes ", made, " ", what,
                          maker.empty() ? std::string()
                                        : str(" with the ", added, " its ", maker, " makes ahead"),
                          ", more than the ", bound, " a scene may hold"));
        };
        if (objects_ > kMaxSceneObjects) refuse(objects_, objects, "objects", kMaxSceneObjects);
        if (components_ > kMaxSceneComponents)
            refuse(components_, components, "components", kMaxSceneComponents);
    }

    // The objects and components of the tree below and including `root`.
    static std::pair<long long, long long> sizeOf(const SceneObject& root) {
        long long objects = 0, components = 0;
        std::vector<const SceneObject*> open{&root};
        while (!open.empty()) {
            const SceneObject* o = open.back();
            open.pop_back();
            ++objects;
            components += static_cast<long long>(o->components().size());
            for (const SceneObject* c : o->children()) open.push_back(c);
        }
        return {objects, components};
    }

    // What the file's components make ahead (a pool's buffers) counts as the file's own,
    // charged at the component that asks for it. Copies of templates count too: they are in
    // order_.
    void countCopiesAhead() {
        for (SceneObject* o : order_)
            for (const auto& c : o->components()) {
                const ComponentType* type = registry().find(*c);
                if (!type || !type->settings.copiesAhead) continue;
                long long objects = 0, components = 0;
                type->settings.copiesAhead(type->self(c.get()),
                                           [&](const SceneObject* original, long long copies) {
                                               if (!original || copies <= 0) return;
                                               auto [n, m] = sizeOf(*original);
                                               objects += n * copies;
                                               components += m * copies;
                                           });
                if (objects == 0 && components == 0) continue;
                LoadContext::Step step(ctx_, pathOf(*o) + ":" + type->name);
                charge(objects, components, type->name);
            }
    }

    // "(Root)/(Child)" for an object, as field paths name it.
    // Built by appending from the root down: GCC 12 at -O3 warns falsely (-Wrestrict) on the
    // insert at the front that `"(" + std::string&&` is.
    static std::string pathOf(const SceneObject& o) {
        std::vector<const SceneObject*> line;
        for (const SceneObject* p = &o; p; p = p->parent()) line.push_back(p);
        std::string path;
        for (auto it = line.rbegin(); it != line.rend(); ++it) {
            if (!path.empty()) path += '/';
            path += '(';
            path += clip((*it)->name());
            path += ')';
        }
        return path;
    }

    // Levels of the tree below and including `root`, walked without recursion.
    static int heightOf(const SceneObject& root) {
        int height = 0;
        std::vector<std::pair<const SceneObject*, int>> open{{&root, 1}};
        while (!open.empty()) {
            auto [o, depth] = open.back();
            open.pop_back();
            height = std::max(height, depth);
            for (const SceneObject* c : o->children()) open.emplace_back(c, depth + 1);
        }
        return height;
    }

    // "Panel/Title": children by name, one step per name; none (with the reason) when a step
    // names no child or more than one.
    static SceneObject* walk(SceneObject& from, std::string_view path, std::string& why) {
        SceneObject* at = &from;
        std::size_t begin = 0;
        while (true) {
            std::size_t end = path.find('/', begin);
            std::string_view name = path.substr(
                begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
            if (name.empty()) {
                why = "a path is names separated by single '/'";
                return nullptr;
            }
            SceneObject* next = nullptr;
            for (SceneObject* c : at->children()) {
                if (c->name() != name) continue;
                if (next) {
                    why = quote(at->name()) + " has more than one child named " + quote(name);
                    return nullptr;
                }
                next = c;
            }
            if (!next) {
                why = quote(at->name()) + " has no child named " + quote(name);
                return nullptr;
            }
            at = next;
            if (end == std::string_view::npos) return at;
            begin = end + 1;
        }
    }

    // "id" or "id/Child/Grandchild" (an instance's id and a path inside it).
    SceneObject* findObject(const std::string& reference) {
        std::size_t slash = reference.find('/');
        std::string id = reference.substr(0, slash);
        auto it = ids_.find(id);
        if (it == ids_.end()) return nullptr;
        if (!it->second) ctx_.fail(quote(id) + " names more than one object; give them ids");
        if (slash == std::string::npos) return it->second;
        std::string why;
        SceneObject* o = walk(*it->second, std::string_view(reference).substr(slash + 1), why);
        if (!o) ctx_.fail("no object " + quote(reference) + " in this file: " + why);
        return o;
    }

    // A template's own refusal is told at the place in this file that names it. Its objects
    // land below `levelsAbove` levels of this hierarchy.
    SceneObject* requireTemplate(const std::string& name, int levelsAbove) {
        struct Levels {
            int saved = tLevelsAbove;
            ~Levels() { tLevelsAbove = saved; }
        } restore;
        tLevelsAbove = levelsAbove;
        try {
            return engine_.templates().require(name).get();
        } catch (const SceneFileError& e) {
            ctx_.fail(str("template ", quote(name), " cannot be used: ", e.what()));
        }
    }

    void onlyKeys(const Json& j, std::initializer_list<std::string_view> keys) {
        for (const auto& [key, value] : j.items())
            if (!isOneOf(key, keys)) ctx_.fail("unknown key " + quote(key));
    }

    template <class V>
    void readField(const Json& j, const char* key, V& out) {
        LoadContext::Step step(ctx_, key);
        FieldCodec<V>::load(out, j.at(key), ctx_);
    }

    // Placement numbers are finite floats (the codec) within kPlacementLimit.
    template <class V>
    void readPlacement(const Json& j, const char* key, V& out) {
        LoadContext::Step step(ctx_, key);
        FieldCodec<V>::load(out, j.at(key), ctx_);
        if (auto bad = firstOutside(out, -kPlacementLimit, kPlacementLimit))
            ctx_.fail(str(*bad, " is out of range: ", key, " takes -", kPlacementLimit, " to ",
                          kPlacementLimit));
    }

    // Every component this file attaches has the siblings its class needs, once the whole
    // file (with the components that overrides add) is built. Copies of templates were
    // checked when the template loaded, and overrides cannot take components away.
    void checkNeeds() {
        for (const auto& p : pending_) {
            if (p.isOverride) continue;
            const ComponentType* type = registry().find(*p.component);
            for (const NeedInfo& need : type->settings.needs) {
                bool found = false;
                for (const auto& c : p.component->object().components())
                    found |= c.get() != p.component && need.present(*c);
                if (found) continue;
                LoadContext::Step step(ctx_, p.place);
                ctx_.fail(type->name + " needs a " + classNameOf(*need.type) +
                          " on the same object");
            }
        }
    }

    // Settings come after every object of the file exists, so references may point forward.
    void applySettings() {
        for (const auto& p : pending_) {
            const ComponentType* type = registry().find(*p.component);
            LoadContext::Step step(ctx_, p.place);
            type->settings.loadObject(type->self(p.component), *p.json, ctx_,
                                      p.isOverride ? kOverrideKeys : kComponentKeys);
        }
    }

    Engine& engine_;
    const int levelsAbove_;  // see tLevelsAbove
    int children_ = 0;       // "children" lists open at the entry being built
    LoadContext ctx_;
    std::vector<SceneObject*> order_;
    std::vector<PendingComponent> pending_;
    long long objects_ = 0, components_ = 0;             // what the file has made so far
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
