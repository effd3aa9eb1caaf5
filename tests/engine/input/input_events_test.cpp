// The back key and focus changes reach scenes in the frame's input step, each handler inside
// the failure boundary.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace input_events_test {
namespace {

class Listener : public Component {
public:
    std::vector<std::string> heard;
    bool failOnBack = false;
    void back() {
        heard.push_back("back");
        if (failOnBack) throw std::runtime_error("menu gone");
    }
    void pause(bool paused) {
        heard.push_back(paused ? "paused" : "resumed");
        EXPECT_TRUE(engine().inFrame()) << "raised outside a frame";
    }

protected:
    void onCreate() override {
        listen(engine().system<Input>().onBack, &Listener::back);
        listen(engine().onApplicationPause, &Listener::pause);
    }
};

TEST(InputEvents, AFailingBackHandlerDoesNotSilenceTheOthers) {
    Stage stage;
    auto& first = stage.createWith<Listener>("First");
    auto& second = stage.createWith<Listener>("Second");
    first.failOnBack = true;
    stage.input().pressBack();
    EXPECT_TRUE(first.heard.empty());  // the next frame's news
    stage.frame();
    EXPECT_EQ(first.heard, (std::vector<std::string>{"back"}));
    EXPECT_EQ(second.heard, (std::vector<std::string>{"back"}));
    EXPECT_EQ(
        stage.log().count(LogLevel::Error, "Listener.event handler failed on First: menu gone"), 1);
    stage.log().expect(LogLevel::Error, "Listener.event handler failed on First: menu gone");
}

TEST(InputEvents, FocusChangesAreQueuedIntoTheNextFramesInputStep) {
    Stage stage;
    auto& l = stage.createWith<Listener>("L");
    stage.input().applicationPaused(true);  // as the window's event pump does, between frames
    stage.input().applicationPaused(false);
    EXPECT_TRUE(l.heard.empty());
    stage.frame();
    EXPECT_EQ(l.heard, (std::vector<std::string>{"paused", "resumed"}));
    stage.frame();
    EXPECT_EQ(l.heard.size(), 2u);
}

}  // namespace
}  // namespace input_events_test
}  // namespace engine::testing
