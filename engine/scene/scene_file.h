#pragma once
// Scene and template files (JSON).
//
// A scene file: {"objects": [object, ...]}. A template file: one object, the template's root,
// whose name must be the file's name. An object:
//   {"id": "player", "name": "Player", "tag": "Player", "active": true,
//    "position": [x, y(, z)], "rotation": degrees, "scale": [x, y(, z)],
//    "components": [{"type": "MoveToTouchPosition", "enabled": true, field: value, ...}],
//    "children": [object, ...]}
// Only "name" is required. References to objects of the same file use the object's "id", or
// its name when it has no id. Anything unknown is refused with a SceneFileError naming the
// file and the place.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/settings.h"

namespace engine {

class Engine;

// Reads and parses a JSON file; throws SceneFileError naming the file (and line) when it
// cannot. Safe to call on a background thread.
Json readJsonFile(const std::filesystem::path& file);

// Builds the objects of a scene document as staged objects (no hooks run) in file order,
// parents before children. On failure every staged object is discarded and the error thrown.
std::vector<SceneObject*> buildSceneObjects(Engine& engine, const Json& document,
                                            const std::string& fileLabel);
// Builds a template document (one root object); returns the staged objects, root first.
std::vector<SceneObject*> buildTemplateObjects(Engine& engine, const Json& document,
                                               const std::string& fileLabel,
                                               const std::string& expectedName);

}  // namespace engine
