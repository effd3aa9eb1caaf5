#pragma once
// Single-instance components. Every other part reaches such a component through its class's
// `instance()`, never through a scene reference: the lookup finds the first active copy of T
// in the loaded scenes, and creates one (on a new object named after the class) when there
// is none.
//
// The class-wide state (`_instance`, `_applicationIsQuitting`) lives with the running engine,
// one set per class: a new engine (a test's stage, say) starts with none registered, as a new
// application would. While "quitting" (set when a copy is disabled or the application quits,
// cleared when a copy is created) the lookup neither searches nor creates and hands back what
// it held last, possibly none (which throws when used).
//
// Derived classes that override onCreate call Singleton<T>::onCreate() first, unless they
// mean to skip registration (AllGameController); those that override onDisable or onQuit call
// the base too.
#include "engine/core/type_name.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    // Lookup and lazy creation; none only while quitting. A handle, so that a use of none
    // (a teardown hook asking after the copy went) throws engine::MissingObject and fails as
    // that hook rather than reading a null pointer; callers that expect none test it first.
    static engine::Ref<T> instance() {
        State& s = state();
        if (!s.applicationIsQuitting) {
            if (!s.instance) s.instance = engine::findFirst<T>();
            if (!s.instance) {
                engine::SceneObject& object = engine::createObject(className());
                s.instance = &object.addComponent<T>();
            }
        }
        return s.instance;
    }

    // True when no copy is registered or the registered one has been destroyed.
    static bool IsDestroyed() { return !state().instance; }

protected:
    Singleton() = default;

    // Registration when a copy is created: the engine's first active copy, which may be
    // another copy than this one when several exist.
    void onCreate() override {
        State& s = state();
        if (!kLazyInit) s.instance = engine::findFirst<T>();
        s.applicationIsQuitting = false;
    }
    void onDisable() override { state().applicationIsQuitting = true; }
    void onQuit() override {
        State& s = state();
        s.instance = {};
        s.applicationIsQuitting = true;
    }

private:
    static constexpr bool kLazyInit = false;

    struct State {
        engine::Ref<T> instance;
        bool applicationIsQuitting = false;
    };
    static State& state() { return engine::Engine::current().service<State>(); }

    // The registered class name, as scene files know it; the C++ name otherwise.
    static std::string className() {
        if (const auto* type = engine::registry().find(typeid(T))) return type->name;
        return engine::shortTypeName(typeid(T));
    }
};

}  // namespace game
