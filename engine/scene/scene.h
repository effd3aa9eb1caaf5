#pragma once
#include <filesystem>
#include <string>

namespace engine {

// A loaded scene: what its objects belong to. Objects kept across loads belong to the
// engine's kept scene, which is never unloaded.
struct Scene {
    int buildIndex = -1;
    std::string name;
    std::filesystem::path file;
    bool isKeptScene = false;
};

}  // namespace engine
