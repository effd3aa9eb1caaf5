/*
 * Turns the JSON of scene files into typed settings, and refuses a value that does not fit with a
 * message naming the file and the place in it. Descriptor::loadObject matches each key to a
 * declared field and runs that field's loader, which for plain values, resources and references
 * ends in one of the FieldCodec functions here. On the way down, LoadContext::Step objects build
 * up the path that fail() reads, so a step has to be alive when the failure is raised. References
 * resolve through the context's lookups and the component registry, so the objects and components
 * they name must already exist. Action::invoke later uses the same registry and descriptors to
 * call a bound action by its name.
 */
#include "engine/scene/settings.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {
std::string kindOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Does not return, which callers rely on: they read the value right after the check without an
// else branch.
[[noreturn]] void expected(const char* what, const Json& j, LoadContext& ctx) {
    ctx.fail(std::string("expected ") + what + ", got " + kindOf(j));
}

// Integral values as they are written, others in short form.
std::string numberText(double v) {
    // The 1e15 bound keeps the cast within long long, and whole numbers below it show all their
    // digits: 2147483647 stays as it is, where %g would give 2.14748e+09. A value such as 0.25
    // takes the %g path.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A float that neither overflows to infinity nor loses every digit.
float number(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) expected("a number", j, ctx);
    double d = j.get<double>();
    // Has to come before the casts to float below, since converting a double beyond the float
    // range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        ctx.fail("number " + numberText(d) + " is out of range (beyond what a float holds)");
    // A written 0 is accepted, but 1e-50 is refused: it is not 0 as a double and becomes 0 as a
    // float.
    if (d != 0 && static_cast<float>(d) == 0)
        ctx.fail("number " + numberText(d) +
                 " is out of range (too small for a float, it would read as 0)");
    return static_cast<float>(d);
}

// The key must be present, as at() throws the JSON library's own exception otherwise, without file
// or place; callers check with contains() first. The step is pushed just for the failure, so that
// the message points at the key and not at the object around it.
std::string textOf(const Json& j, const char* key, LoadContext& ctx) {
    const Json& v = j.at(key);
    if (!v.is_string()) {
        LoadContext::Step step(ctx, key);
        expected("a text", v, ctx);
    }
    return v.get<std::string>();
}

void onlyKeys(const Json& j, std::initializer_list<std::string_view> keys, LoadContext& ctx) {
    for (const auto& [k, v] : j.items()) {
        bool known = false;
        for (auto allowed : keys) known |= (k == allowed);
        if (!known) ctx.fail("unknown key " + quote(k));
    }
}

std::vector<float> numbers(const Json& j, std::size_t minCount, std::size_t maxCount,
                           const char* what, LoadContext& ctx) {
    // Both bounds are inclusive, so callers may index the result up to minCount - 1 without
    // checking and must test the size for the rest.
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) expected(what, j, ctx);
    std::vector<float> out;
    for (const auto& v : j) out.push_back(number(v, ctx));
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

namespace {
constexpr std::size_t kQuoteLimit = 80;

// The longest prefix of at most kQuoteLimit bytes that does not split a UTF-8 sequence.
std::size_t cutAt(std::string_view text) {
    if (text.size() <= kQuoteLimit) return text.size();
    // text[n] is the first byte left out, and it exists because the text is longer than the limit.
    // While it is a UTF-8 continuation byte (10xxxxxx), the cut would fall inside a character, so
    // it moves back. For a three-byte character starting at byte 79, bytes 80 and 81 are
    // continuations: n goes from 80 to 79, finds the lead byte there and stops, leaving 79 whole
    // bytes.
    std::size_t n = kQuoteLimit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// Control characters are written out: a NUL would end the message where it stands.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Compared as unsigned, because bytes of UTF-8 sequences are negative where char is signed
        // and would otherwise be taken for control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c) & 0xFFu);
        out += code;
    }
    return out;
}
}  // namespace

// The cut is made before control characters are written out, so the limit and the reported length
// count bytes of the original text; the result can be longer than 80 bytes.
std::string clip(std::string_view text) {
    std::size_t n = cutAt(text);
    if (n == text.size()) return printable(text);
    return printable(text.substr(0, n)) + "… (" + std::to_string(text.size()) + " bytes)";
}

std::string quote(std::string_view text) {
    std::size_t n = cutAt(text);
    // Appended, not "literal" + string: GCC 12 warns falsely (-Wrestrict) on that in Release.
    std::string out(1, '"');
    if (n == text.size()) return out.append(printable(text)).append("\"");
    return out.append(printable(text.substr(0, n)))
        .append("…\" (")
        .append(std::to_string(text.size()))
        .append(" bytes)");
}

// The base class is initialised first, so the message is built from file and place before they are
// moved into the members. With an empty place the message is just "file: message".
SceneFileError::SceneFileError(std::string file, std::string place, const std::string& message)
    : std::runtime_error(file + (place.empty() ? "" : ": " + place) + ": " + message),
      file_(std::move(file)),
      place_(std::move(place)) {}

void LoadContext::fail(const std::string& message) const {
    throw SceneFileError(file, place(), message);
}

std::string LoadContext::place() const {
    std::string out;
    for (const auto& part : path_) {
        // Index steps attach without a dot, so "items", "[1]" and "speed" give "items[1].speed". A
        // part after the first must not be empty, since front() reads its first character.
        if (!out.empty() && part.front() != '[') out += '.';
        out += part;
    }
    return out;
}

// The first match in declaration order wins if a name is declared twice. The pointer goes into the
// vector, so it holds only while no field is added to the descriptor.
const FieldInfo* Descriptor::field(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

const ActionInfo* Descriptor::action(std::string_view name) const {
    for (const auto& a : actions)
        if (a.name == name) return &a;
    return nullptr;
}

// Fields the object does not mention keep the value they had, which is how a class's defaults
// survive. Values are stored as they are read, so when a later key fails, self is left partly
// loaded and the exception has to end its use.
void Descriptor::loadObject(void* self, const Json& object, LoadContext& ctx,
                            std::initializer_list<std::string_view> reservedKeys) const {
    json_access::requireObject(object, ctx);
    for (const auto& [key, value] : object.items()) {
        bool reserved = false;
        for (auto r : reservedKeys) reserved |= (key == r);
        if (reserved) continue;
        const FieldInfo* f = field(key);
        if (!f) ctx.fail("unknown field " + quote(key));
        LoadContext::Step step(ctx, key);
        f->load(self, value, ctx);
        // The range is checked on the stored value, after the codec has converted it. With
        // range(0, 1000) a file's 1001 loads as an int first, then is reported as "1001 is out of
        // range", followed by the field's name and its bounds.
        if (f->ranged)
            if (auto bad = f->outside(self, f->min, f->max))
                ctx.fail(numberText(*bad) + " is out of range: " + key + " takes " +
                         numberText(f->min) + " to " + numberText(f->max));
    }
}

// Both pointers must be to the type this descriptor was built for, since the field functions cast
// them from void without a check.
void Descriptor::copy(void* self, const void* source, const CopyContext& ctx) const {
    for (const auto& f : fields) f.copy(self, source, ctx);
}

void Action::invoke() const {
    Component* c = target.get();
    if (!c) {
        log::warning(str("action ", method, " skipped: its component is gone"));
        return;
    }
    // The action is looked up by name at each call, so the binding holds no pointer to a function,
    // just the target and the method name.
    const ComponentType* type = registry().find(*c);
    const ActionInfo* a = type ? type->settings.action(method) : nullptr;
    if (!a) {
        log::warning(
            str("action ", method, " skipped: ", c->typeName(), " declares no such action"));
        return;
    }
    // self() turns the component pointer into the untyped one the declared action casts back to
    // its class. The argument is passed in either case; actions declared without one ignore it.
    a->invoke(type->self(c), argument);
}

// --- JSON access ---

bool json_access::isNull(const Json& j) {
    return j.is_null();
}

std::size_t json_access::arraySize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) expected("a list", j, ctx);
    return j.size();
}

const Json& json_access::at(const Json& j, std::size_t i) {
    return j.at(i);
}

void json_access::requireObject(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) expected("an object", j, ctx);
}

std::string json_access::enumText(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) expected("a name", j, ctx);
    return j.get<std::string>();
}

SceneObject* json_access::objectRef(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_object()) expected("a reference such as {\"object\": \"id\"}", j, ctx);
    // "template" is looked for first, and onlyKeys then refuses an object that also has "object",
    // so a reference cannot name both.
    if (j.contains("template")) {
        onlyKeys(j, {"template"}, ctx);
        std::string name = textOf(j, "template", ctx);
        // A context without a template lookup treats the name as unknown, so the file is refused
        // instead of an empty function being called.
        SceneObject* t = ctx.findTemplate ? ctx.findTemplate(name) : nullptr;
        if (!t) ctx.fail("unknown template " + quote(name));
        return t;
    }
    if (!j.contains("object"))
        ctx.fail("expected {\"object\": \"id\"} or {\"template\": \"Name\"}");
    onlyKeys(j, {"object"}, ctx);
    std::string id = textOf(j, "object", ctx);
    SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
    if (!o) ctx.fail("no object " + quote(id) + " in this file");
    return o;
}

namespace {
// Each caller passes the keys it allows, because an action's reference carries "method" and
// "argument" in the same object. It returns a component or throws, never null. The search sees the
// components attached at that moment, so an object's components must be in place before fields
// that refer to them are loaded.
Component* resolveComponent(const Json& j, LoadContext& ctx,
                            const std::function<bool(Component*)>& accepts,
                            std::initializer_list<std::string_view> keys) {
    if (!j.is_object() || !j.contains("object"))
        expected("a reference such as {\"object\": \"id\", \"component\": \"Type\"}", j, ctx);
    onlyKeys(j, keys, ctx);
    std::string id = textOf(j, "object", ctx);
    SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
    if (!o) ctx.fail("no object " + quote(id) + " in this file");
    if (j.contains("component")) {
        std::string typeName = textOf(j, "component", ctx);
        const ComponentType* type = registry().find(typeName);
        if (!type) ctx.fail("unknown component type " + quote(typeName));
        for (const auto& c : o->components()) {
            // The first component of the named type decides: if it does not fit the field, the
            // load fails and no later component is tried.
            if (registry().find(*c) != type) continue;
            if (!accepts(c.get())) ctx.fail(typeName + " does not fit this field");
            return c.get();
        }
        ctx.fail("object " + quote(id) + " has no " + typeName);
    }
    // Without a named type, the order of the components on the object picks the match.
    for (const auto& c : o->components())
        if (accepts(c.get())) return c.get();
    ctx.fail("object " + quote(id) + " has no component that fits this field");
}
}  // namespace

Component* json_access::componentRef(const Json& j, LoadContext& ctx,
                                     const std::function<bool(Component*)>& accepts,
                                     std::string_view) {
    if (j.is_null()) return nullptr;
    return resolveComponent(j, ctx, accepts, {"object", "component"});
}

// --- Plain codecs ---

void FieldCodec<bool>::load(bool& v, const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) expected("true or false", j, ctx);
    v = j.get<bool>();
}

void FieldCodec<int>::load(int& v, const Json& j, LoadContext& ctx) {
    // Holds for signed and unsigned values alike, but not for 2.0, which the JSON library keeps as
    // a floating-point number.
    if (!j.is_number_integer()) expected("a whole number", j, ctx);
    // Numbers above the signed 64-bit range arrive unsigned: read them so, not wrapped.
    if (j.is_number_unsigned()) {
        auto n = j.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT32_MAX))
            ctx.fail("number " + std::to_string(n) + " is out of range (a whole number " +
                     numberText(INT32_MIN) + " to " + numberText(INT32_MAX) + ")");
        v = static_cast<int>(n);
        return;
    }
    auto n = j.get<std::int64_t>();
    // Checked at 64 bits before narrowing, so -3000000000 is refused and not wrapped into some
    // other int.
    if (n < INT32_MIN || n > INT32_MAX)
        ctx.fail("number " + std::to_string(n) + " is out of range (a whole number " +
                 numberText(INT32_MIN) + " to " + numberText(INT32_MAX) + ")");
    v = static_cast<int>(n);
}

void FieldCodec<float>::load(float& v, const Json& j, LoadContext& ctx) {
    v = number(j, ctx);
}

void FieldCodec<std::string>::load(std::string& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) expected("a text", j, ctx);
    v = j.get<std::string>();
}

void FieldCodec<Vec2>::load(Vec2& v, const Json& j, LoadContext& ctx) {
    auto n = numbers(j, 2, 2, "[x, y]", ctx);
    v = {n[0], n[1]};
}

void FieldCodec<Vec3>::load(Vec3& v, const Json& j, LoadContext& ctx) {
    auto n = numbers(j, 2, 3, "[x, y] or [x, y, z]", ctx);
    // With two numbers z is set to 0, replacing any default the field had.
    v = {n[0], n[1], n.size() > 2 ? n[2] : 0.0f};
}

void FieldCodec<Color>::load(Color& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        float parts[4] = {1, 1, 1, 1};
        // The length is checked before the loop, so each step has a full pair of digits to read.
        // For "#FF8000", i = 1, 3 and 5 fill parts 0, 1 and 2 with 255/255 = 1, 128/255 = about
        // 0.5 and 0, and alpha keeps its 1.
        for (std::size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) parts[(i - 1) / 2] = float(hi * 16 + lo) / 255.0f;
        }
        if (!ok) ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + quote(s));
        v = {parts[0], parts[1], parts[2], parts[3]};
        return;
    }
    auto n = numbers(j, 3, 4, "a colour [r, g, b] or [r, g, b, a] or \"#RRGGBB\"", ctx);
    for (float part : n)
        if (!(part >= 0 && part <= 1))
            ctx.fail("colour component " + numberText(part) + " is out of range (0 to 1)");
    v = {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

namespace {
// A missing key is reported with the kind of value found, so a bare path reads as "got a text".
std::string resourcePath(const Json& j, const char* key, LoadContext& ctx) {
    if (!j.is_object() || !j.contains(key))
        ctx.fail(std::string("expected {\"") + key + "\": \"path\"}, got " + kindOf(j));
    onlyKeys(j, {key}, ctx);
    return textOf(j, key, ctx);
}
}  // namespace

void FieldCodec<Sprite>::load(Sprite& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    std::string path = resourcePath(j, "sprite", ctx);
    // Looked up before loading, so that a wrong path fails here with its place in the file.
    if (!resources::find(ResourceKind::Sprite, path)) ctx.fail("no sprite " + quote(path));
    v = resources::loadSprite(path);
}

void FieldCodec<Sprite>::copy(Sprite& v, const Sprite& s, const CopyContext&) {
    v = s;
}

void FieldCodec<AudioClip>::copy(AudioClip& v, const AudioClip& s, const CopyContext&) {
    v = s;
}

namespace {
// The limit is inclusive: a clip of exactly this length is still decoded at load.
constexpr double kDecodeAtLoadSeconds = 5.0;
}  // namespace

void FieldCodec<AudioClip>::load(AudioClip& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    std::string path = resourcePath(j, "clip", ctx);
    // An awaited clip is there to come: it loads silent (resources::await).
    if (!resources::find(ResourceKind::Clip, path) &&
        !resources::awaiting(ResourceKind::Clip, path))
        ctx.fail("no audio clip " + quote(path));
    v = resources::loadClip(path);
    // A short clip a scene names (an effect) is decoded as the scene loads, so that its first
    // play in a run reads no file and allocates nothing. Music is long and starts with a
    // scene or at a run's end: it waits for its first play, and memory holds only the tracks
    // that have played.
    if (v.length() <= kDecodeAtLoadSeconds) resources::decode(v);
}

void FieldCodec<Ref<SceneObject>>::load(Ref<SceneObject>& v, const Json& j, LoadContext& ctx) {
    v = Ref<SceneObject>(json_access::objectRef(j, ctx));
}

void FieldCodec<Ref<SceneObject>>::copy(Ref<SceneObject>& v, const Ref<SceneObject>& s,
                                        const CopyContext& ctx) {
    // A reference to an object inside the copied hierarchy moves to its copy; one to an object
    // outside it stays as it was.
    v = ctx.redirect(s);
}

void FieldCodec<Action>::load(Action& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    // Accepts any component, so without "component" the object's first one becomes the target, and
    // the method must be declared by that one.
    Component* c = resolveComponent(j, ctx, [](Component*) { return true; },
                                    {"object", "component", "method", "argument"});
    if (!j.contains("method")) ctx.fail("an action needs a \"method\"");
    std::string method = textOf(j, "method", ctx);
    const ComponentType* type = registry().find(*c);
    const ActionInfo* a = type ? type->settings.action(method) : nullptr;
    if (!a) ctx.fail(c->typeName() + " has no action " + quote(method));
    // Used when the file gives no argument, even for an action that takes one.
    int argument = 0;
    if (j.contains("argument")) {
        LoadContext::Step step(ctx, "argument");
        if (!a->takesArgument) ctx.fail("action " + quote(method) + " takes no argument");
        FieldCodec<int>::load(argument, j.at("argument"), ctx);
    }
    // Assigned last, so a refused action leaves the field's earlier value untouched.
    v = {Ref<Component>(c), method, argument};
}

}  // namespace engine
