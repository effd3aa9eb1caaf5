#pragma once
// Scene settings: each component class (and each plain record) declares its settings once,
//
//   static void describe(engine::Settings<PoolAfterTime>& s) {
//       s.field("timeInSeconds", &PoolAfterTime::timeInSeconds);
//   }
//
// and that one declaration serves loading from scene files, copying (with references into
// the copied hierarchy redirected to the copy) and button bindings (`s.action(...)`).
// Field kinds: bool, int, float, text, Vec2, Vec3, Color, enums (by name, see enum_names.h),
// Ref to an object (which may name a template) or component, Sprite, AudioClip, Action,
// std::vector of these, and records that declare their own `describe`.
//
// A component that cannot work without a sibling says so (`s.needs<BoundsCheck>()`): scene
// and template files where an object has it without the sibling are refused.
//
// A numeric field whose bad value would break the game declares its range with the field,
//
//   s.field("BufferAmount", &ObjectPoolItem::BufferAmount).range(0, 1000);
//
// (inclusive; for vectors, colours and lists every number), and files that give a value
// outside it are refused. Without a range a number still has to be finite and fit its type.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/math.h"
#include "engine/scene/handle.h"

namespace engine {

class SceneObject;
class Component;
class Sprite;
class AudioClip;
using Json = nlohmann::json;

// A scene or template file that cannot be loaded: names the file and the place in it.
class SceneFileError : public std::runtime_error {
public:
    SceneFileError(std::string file, std::string place, const std::string& message);
    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }

private:
    std::string file_;
    std::string place_;
};

// What reading a file needs to resolve names, and where in the file it is.
class LoadContext {
public:
    std::string file;
    std::function<SceneObject*(const std::string& id)> findObject;
    std::function<SceneObject*(const std::string& name)> findTemplate;

    [[noreturn]] void fail(const std::string& message) const;
    std::string place() const;

    // Scoped step of the field path ("objects[2]", "components[0]:Score", "levelNumber").
    class Step {
    public:
        Step(LoadContext& c, std::string part) : c_(c) { c_.path_.push_back(std::move(part)); }
        ~Step() { c_.path_.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        LoadContext& c_;
    };

private:
    std::vector<std::string> path_;
};

// Source -> copy of every object and component of a copied hierarchy.
class CopyContext {
public:
    void map(const Handled* source, Handled* copy) { map_[source] = copy; }
    Handled* find(const Handled* source) const {
        auto it = map_.find(source);
        return it == map_.end() ? nullptr : it->second;
    }
    template <class T>
    Ref<T> redirect(const Ref<T>& r) const {
        T* target = r.get();
        if (!target) return {};
        const Handled* h;
        if constexpr (std::is_base_of_v<Handled, T>)
            h = target;
        else
            h = dynamic_cast<const Handled*>(target);
        Handled* copied = find(h);
        if (!copied) return r;
        if constexpr (std::is_base_of_v<Handled, T>)
            return Ref<T>(static_cast<T*>(copied));
        else
            return Ref<T>(dynamic_cast<T*>(copied));
    }

private:
    std::unordered_map<const Handled*, Handled*> map_;
};

// File content quoted in a message, cut to its first 80 bytes ("…" and the full length
// after) so a huge key or name cannot flood the log.
std::string quote(std::string_view text);
// The same cut without the quotes, for names in a field path.
std::string clip(std::string_view text);

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const Json& value, LoadContext& ctx)> load;
    std::function<void(void* self, const void* source, const CopyContext& ctx)> copy;
    // Set for fields that hold numbers; `range` can be declared only on those.
    std::function<std::optional<double>(const void* self, double min, double max)> outside;
    bool ranged = false;
    double min = 0, max = 0;
};

struct ActionInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(void* self, int argument)> invoke;
};

// A sibling component the class cannot work without.
struct NeedInfo {
    const std::type_info* type;  // for the needed class's registered name in messages
    bool (*present)(const Component& candidate);
};

// Copies of a template that a component makes ahead, as soon as its scene starts.
using AddCopies = std::function<void(const SceneObject* original, long long copies)>;

struct Descriptor {
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;
    std::vector<NeedInfo> needs;
    // Set for classes that make copies ahead (a pool's buffers): reports them, so that a file
    // asking for more than a scene can hold is refused at load.
    std::function<void(const void* self, const AddCopies& add)> copiesAhead;
    const FieldInfo* field(std::string_view name) const;
    const ActionInfo* action(std::string_view name) const;
    void loadObject(void* self, const Json& object, LoadContext& ctx,
                    std::initializer_list<std::string_view> reservedKeys = {}) const;
    void copy(void* self, const void* source, const CopyContext& ctx) const;
};

// A bound call of a component's declared action, as buttons hold it.
struct Action {
    Ref<Component> target;
    std::string method;
    int argument = 0;
    bool empty() const { return !target || method.empty(); }
    // Calls the action; a target that is gone or names no such action is logged and skipped.
    void invoke() const;
};

// JSON access for the templates below, kept out of line so that headers need only the
// forward declaration of the JSON type.
namespace json_access {
bool isNull(const Json& j);
std::size_t arraySize(const Json& j, LoadContext& ctx);
const Json& at(const Json& j, std::size_t i);
void requireObject(const Json& j, LoadContext& ctx);
std::string enumText(const Json& j, LoadContext& ctx);
// {"object": id} or {"template": name} -> the object; null -> nullptr.
SceneObject* objectRef(const Json& j, LoadContext& ctx);
// {"object": id, "component": "Type"} -> the first component on it of the named type (or,
// without "component", the first one `accepts` takes); null -> nullptr.
Component* componentRef(const Json& j, LoadContext& ctx,
                        const std::function<bool(Component*)>& accepts, std::string_view wanted);
}  // namespace json_access

template <class V, class = void>
struct FieldCodec;

// The numbers a field value holds, for declared ranges.
template <class V>
struct NumbersOf {
    static constexpr bool any = false;
};
template <class V>
requires std::is_same_v<V, int> || std::is_same_v<V, float>
struct NumbersOf<V> {
    static constexpr bool any = true;
    static constexpr bool floats = std::is_same_v<V, float>;
    template <class F>
    static void each(const V& v, F&& f) {
        f(static_cast<double>(v));
    }
};
template <>
struct NumbersOf<Vec2> {
    static constexpr bool any = true;
    static constexpr bool floats = true;
    template <class F>
    static void each(const Vec2& v, F&& f) {
        f(v.x), f(v.y);
    }
};
template <>
struct NumbersOf<Vec3> {
    static constexpr bool any = true;
    static constexpr bool floats = true;
    template <class F>
    static void each(const Vec3& v, F&& f) {
        f(v.x), f(v.y), f(v.z);
    }
};
template <>
struct NumbersOf<Color> {
    static constexpr bool any = true;
    static constexpr bool floats = true;
    template <class F>
    static void each(const Color& v, F&& f) {
        f(v.r), f(v.g), f(v.b), f(v.a);
    }
};
template <class V>
requires NumbersOf<V>::any struct NumbersOf<std::vector<V>> {
    static constexpr bool any = true;
    static constexpr bool floats = NumbersOf<V>::floats;
    template <class F>
    static void each(const std::vector<V>& v, F&& f) {
        for (const auto& x : v) NumbersOf<V>::each(x, f);
    }
};

template <class V>
std::optional<double> firstOutside(const V& v, double min, double max) {
    // A float field holds a bound such as 0.01 only as its nearest float, just past it.
    if constexpr (NumbersOf<V>::floats) {
        min = static_cast<float>(min);
        max = static_cast<float>(max);
    }
    std::optional<double> out;
    NumbersOf<V>::each(v, [&](double x) {
        if (!out && !(x >= min && x <= max)) out = x;
    });
    return out;
}

template <class T>
class Settings {
public:
    explicit Settings(Descriptor& d) : d_(d) {}

    // The member may belong to a base class of T.
    template <class V, class Owner>
    requires std::is_base_of_v<Owner, T> Settings& field(std::string name, V Owner::*member) {
        FieldInfo f{std::move(name),
                    [member](void* self, const Json& j, LoadContext& ctx) {
                        FieldCodec<V>::load(static_cast<T*>(self)->*member, j, ctx);
                    },
                    [member](void* self, const void* source, const CopyContext& ctx) {
                        FieldCodec<V>::copy(static_cast<T*>(self)->*member,
                                            static_cast<const T*>(source)->*member, ctx);
                    },
                    {}};
        if constexpr (NumbersOf<V>::any)
            f.outside = [member](const void* self, double min, double max) {
                return firstOutside(static_cast<const T*>(self)->*member, min, max);
            };
        d_.fields.push_back(std::move(f));
        return *this;
    }

    // The values files may give the field declared just before (inclusive bounds).
    Settings& range(double min, double max) {
        if (d_.fields.empty() || !d_.fields.back().outside || !(min <= max))
            throw std::logic_error("range() follows the numeric field it limits, with min <= max");
        FieldInfo& f = d_.fields.back();
        f.ranged = true;
        f.min = min;
        f.max = max;
        return *this;
    }

    Settings& action(std::string name, void (T::*method)()) {
        d_.actions.push_back({std::move(name), false,
                              [method](void* self, int) { (static_cast<T*>(self)->*method)(); }});
        return *this;
    }
    Settings& action(std::string name, void (T::*method)(int)) {
        d_.actions.push_back({std::move(name), true, [method](void* self, int arg) {
                                  (static_cast<T*>(self)->*method)(arg);
                              }});
        return *this;
    }

    // Files that give an object this component must give it a U too (or a class derived
    // from U).
    template <class U>
    Settings& needs() {
        d_.needs.push_back(
            {&typeid(U), [](const Component& c) { return dynamic_cast<const U*>(&c) != nullptr; }});
        return *this;
    }

    // The copies of templates the component makes ahead, given its loaded settings:
    // `report(component, add)` calls add(template, copies) for each.
    Settings& copiesAhead(void (*report)(const T&, const AddCopies&)) {
        d_.copiesAhead = [report](const void* self, const AddCopies& add) {
            report(*static_cast<const T*>(self), add);
        };
        return *this;
    }

    // Takes over the settings a base class declares.
    template <class B>
    Settings& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        Descriptor base;
        Settings<B> s(base);
        B::describe(s);
        auto up = [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); };
        auto upc = [](const void* self) -> const void* {
            return static_cast<const B*>(static_cast<const T*>(self));
        };
        for (auto& f : base.fields) {
            FieldInfo mine{
                f.name,
                [load = f.load, up](void* self, const Json& j, LoadContext& c) {
                    load(up(self), j, c);
                },
                [copy = f.copy, up, upc](void* self, const void* src, const CopyContext& c) {
                    copy(up(self), upc(src), c);
                },
                {},
                f.ranged,
                f.min,
                f.max};
            if (f.outside)
                mine.outside = [outside = f.outside, upc](const void* self, double min,
                                                          double max) {
                    return outside(upc(self), min, max);
                };
            d_.fields.push_back(std::move(mine));
        }
        for (auto& n : base.needs) d_.needs.push_back(n);
        if (base.copiesAhead)
            d_.copiesAhead = [report = base.copiesAhead, upc](const void* self,
                                                              const AddCopies& add) {
                report(upc(self), add);
            };
        for (auto& a : base.actions) {
            d_.actions.push_back(
                {a.name, a.takesArgument,
                 [invoke = a.invoke, up](void* self, int arg) { invoke(up(self), arg); }});
        }
        return *this;
    }

private:
    Descriptor& d_;
};

template <class R>
concept Record = requires(Settings<R>& s) {
    R::describe(s);
}
&&!std::is_base_of_v<Component, R>;

#define ENGINE_PLAIN_CODEC(Type)                                                \
    template <>                                                                 \
    struct FieldCodec<Type> {                                                   \
        static void load(Type& v, const Json& j, LoadContext& ctx);             \
        static void copy(Type& v, const Type& s, const CopyContext&) { v = s; } \
    }
ENGINE_PLAIN_CODEC(bool);
ENGINE_PLAIN_CODEC(int);
ENGINE_PLAIN_CODEC(float);
ENGINE_PLAIN_CODEC(std::string);
ENGINE_PLAIN_CODEC(Vec2);
ENGINE_PLAIN_CODEC(Vec3);
ENGINE_PLAIN_CODEC(Color);
#undef ENGINE_PLAIN_CODEC

// Resources share their loaded data; copying is out of line so that this header needs only
// their declarations.
#define ENGINE_RESOURCE_CODEC(Type)                                   \
    template <>                                                       \
    struct FieldCodec<Type> {                                         \
        static void load(Type& v, const Json& j, LoadContext& ctx);   \
        static void copy(Type& v, const Type& s, const CopyContext&); \
    }
ENGINE_RESOURCE_CODEC(Sprite);
ENGINE_RESOURCE_CODEC(AudioClip);
#undef ENGINE_RESOURCE_CODEC

template <>
struct FieldCodec<Action> {
    static void load(Action& v, const Json& j, LoadContext& ctx);
    static void copy(Action& v, const Action& s, const CopyContext& ctx) {
        v = s;
        v.target = ctx.redirect(s.target);
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void load(E& v, const Json& j, LoadContext& ctx) {
        std::string text = json_access::enumText(j, ctx);
        if (auto value = enumValue<E>(text)) {
            v = *value;
            return;
        }
        std::string known;
        for (const auto& [name, value] : EnumNames<E>::values)
            known += (known.empty() ? "" : ", ") + std::string(name);
        ctx.fail("unknown value " + quote(text) + " (expected one of: " + known + ")");
    }
    static void copy(E& v, const E& s, const CopyContext&) { v = s; }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static void load(Ref<SceneObject>& v, const Json& j, LoadContext& ctx);
    static void copy(Ref<SceneObject>& v, const Ref<SceneObject>& s, const CopyContext& ctx);
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<!std::is_same_v<C, SceneObject>>> {
    static void load(Ref<C>& v, const Json& j, LoadContext& ctx) {
        Component* c = json_access::componentRef(
            j, ctx, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; }, "");
        v = Ref<C>(c ? dynamic_cast<C*>(c) : nullptr);
    }
    static void copy(Ref<C>& v, const Ref<C>& s, const CopyContext& ctx) { v = ctx.redirect(s); }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static void load(std::vector<V>& v, const Json& j, LoadContext& ctx) {
        std::size_t n = json_access::arraySize(j, ctx);
        std::vector<V> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Appended, not "[" + string: GCC 12 warns falsely (-Wrestrict) on that in Release.
            LoadContext::Step step(ctx, std::string(1, '[').append(std::to_string(i)).append("]"));
            FieldCodec<V>::load(out[i], json_access::at(j, i), ctx);
        }
        v = std::move(out);
    }
    static void copy(std::vector<V>& v, const std::vector<V>& s, const CopyContext& ctx) {
        v.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<V>::copy(v[i], s[i], ctx);
    }
};

template <class R>
const Descriptor& recordDescriptor() {
    static const Descriptor d = [] {
        Descriptor out;
        Settings<R> s(out);
        R::describe(s);
        return out;
    }();
    return d;
}

template <Record R>
struct FieldCodec<R> {
    static void load(R& v, const Json& j, LoadContext& ctx) {
        recordDescriptor<R>().loadObject(&v, j, ctx);
    }
    static void copy(R& v, const R& s, const CopyContext& ctx) {
        recordDescriptor<R>().copy(&v, &s, ctx);
    }
};

}  // namespace engine
