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

// Returning means the file was accepted; a refusal is an exception, which the caller reports. The
// file's name and its parent folder decide which loader it goes through.
void check(engine::Engine& engine, const fs::path& file) {
    if (file.filename() == "build.json") {
        // Loading the list replaces no check of its entries: each scene it names must also exist
        // on disk. The first one missing throws, so a build list counts as one refusal however
        // many are absent.
        engine.scenes().loadBuildList(file);
        for (int i = 0; i < engine.scenes().sceneCount(); ++i)
            if (!fs::is_regular_file(engine.scenes().sceneFile(i)))
                throw engine::SceneFileError(file.string(), "scenes[" + std::to_string(i) + "]",
                                             "no such scene file");
    } else if (file.parent_path().filename() == "templates") {
        // Templates are asked for by name, not by path: templates/Enemy.json becomes "Enemy",
        // looked up in the folder that main set.
        engine.templates().require(file.stem().string());
    } else {
        // Building the objects is the whole test, so they are thrown away at once and not kept for
        // the next file.
        auto staged = engine::buildSceneObjects(engine, engine::readJsonFile(file), file.string());
        engine.objects().discard(staged);
    }
}
}  // namespace

int main(int argc, char** argv) {
    fs::path folder = argc > 1 ? fs::path(argv[1]) : game::scenesFolder();
    engine::Engine engine;
    // Components, resource folders and the template folder are all set up before the first check,
    // since the files are loaded against them.
    game::registerComponents();
    engine::resources::setFolders({game::resourcesFolder(), game::generatedResourcesFolder()});
    engine.templates().setFolder(folder / "templates");

    std::vector<fs::path> files;
    try {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
    } catch (const std::exception& e) {
        // A folder that cannot be listed ends the program here, before any file is checked, even
        // if part of it had been read.
        std::cerr << "refused: " << folder.string() << ": cannot list the folder: " << e.what()
                  << '\n';
        return 1;
    }
    // Directory iteration has no specified order; sorting makes the reports come out in the same
    // order each time.
    std::sort(files.begin(), files.end());

    int refused = 0;
    for (const fs::path& file : files) {
        // The try sits inside the loop so that one refused file does not stop the rest from being
        // checked.
        try {
            check(engine, file);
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
