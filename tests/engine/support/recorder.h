#pragma once
// A component that writes down every hook it receives, for hook-order tests.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine::testing {

using Journal = std::vector<std::string>;

class Recorder : public Component {
public:
    std::string label = "rec";
    Journal* journal = nullptr;
    int frames = 0;

    void note(const std::string& hook) {
        if (journal) journal->push_back(label + "." + hook);
    }

protected:
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onBegin() override { note("begin"); }
    void onFrame() override {
        ++frames;
        note("frame");
    }
    void onDestroy() override { note("destroy"); }
    void onQuit() override { note("quit"); }
};

// Adds a recorder labelled `label` writing into `journal`. Set up before the object is
// active so that the journal sees the creation hooks.
inline Recorder& addRecorder(SceneObject& o, const std::string& label, Journal& journal) {
    bool wasActive = o.activeSelf();
    o.setActive(false);
    auto& r = o.addComponent<Recorder>();
    r.label = label;
    r.journal = &journal;
    o.setActive(wasActive);
    return r;
}

}  // namespace engine::testing
