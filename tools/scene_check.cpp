// Loads every scene and template file under a scenes folder the way the game does and reports
// each one that is refused. Exits non-zero when any is.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"
#include "game/game.h"

namespace fs = std::filesystem;

namespace {
// Every refusal names the file: the loader's own errors do, anything else gets it here.
std::string describe(const fs::path& file, const std::exception& e) {
    if (dynamic_cast<const engine::SceneFileError*>(&e)) return e.what();
    return file.string() + ": " + e.what();
}

// Whether `file` lies inside `folder` (either may be written with ".." or links).
bool inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path rel =
        fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(folder, ec));
    return !rel.empty() && *rel.begin() != "..";
}

void check(engine::Engine& engine, const fs::path& file, const fs::path& templates) {
    if (file.filename() == "build.json") {
        engine.scenes().loadBuildList(file);
        for (int i = 0; i < engine.scenes().sceneCount(); ++i) {
            const fs::path& scene = engine.scenes().sceneFile(i);
            const std::string where = "scenes[" + std::to_string(i) + "]";
            if (!fs::is_regular_file(scene))
                throw engine::SceneFileError(file.string(), where, "no such scene file");
            // A template is a part for scenes to copy, not a scene to start.
            if (inside(scene, templates))
                throw engine::SceneFileError(
                    file.string(), where, "names the template " + scene.string() + ", not a scene");
        }
    } else if (file.parent_path().filename() == "templates") {
        engine.templates().require(file.stem().string());
    } else {
        auto staged = engine::buildSceneObjects(engine, engine::readJsonFile(file), file.string());
        engine.objects().discard(staged);
    }
}
}  // namespace

int main(int argc, char** argv) {
    fs::path folder = argc > 1 ? fs::path(argv[1]) : game::scenesFolder();
    engine::Engine engine;
    game::registerComponents();
    engine::resources::setFolders({game::resourcesFolder(), game::generatedResourcesFolder()});
    engine.templates().setFolder(folder / "templates");

    if (!fs::is_directory(folder)) {
        std::cerr << "refused: " << folder.string() << ": no such folder\n";
        return 1;
    }
    std::vector<fs::path> files;
    try {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
    } catch (const std::exception& e) {
        std::cerr << "refused: " << folder.string() << ": cannot list the folder: " << e.what()
                  << '\n';
        return 1;
    }
    std::sort(files.begin(), files.end());

    int refused = 0;
    // The game starts from the build list: a folder without one holds no game.
    if (!fs::is_regular_file(folder / "build.json")) {
        std::cerr << "refused: " << (folder / "build.json").string() << ": no build list"
                  << (files.empty() ? " (the folder holds no scene files)" : "") << '\n';
        ++refused;
    }
    for (const fs::path& file : files) {
        try {
            check(engine, file, folder / "templates");
        } catch (const std::exception& e) {
            std::cerr << "refused: " << describe(file, e) << '\n';
            ++refused;
        } catch (...) {
            std::cerr << "refused: " << file.string() << ": cannot be loaded\n";
            ++refused;
        }
    }
    std::cout << "scene_check: " << files.size() << " files, " << refused << " refused\n";
    return refused == 0 ? 0 : 1;
}
