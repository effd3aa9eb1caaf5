#pragma once
// Scene and template files (JSON).
//
// A scene file: {"objects": [object, ...]}. A template file: one object, the template's root,
// whose name must be the file's name. An object:
//   {"id": "player", "name": "Player", "tag": "Player", "active": true,
//    "position": [x, y(, z)], "rotation": degrees, "scale": [x, y(, z)],
//    "components": [{"component": "MoveToTouchPosition", "enabled": true, field: value, ...}],
//    "children": [object, ...]}
// Only "name" is required. References to objects of the same file use the object's "id", or
// its name when it has no id; ids cannot hold '/'.
//
// An object may instead be an instance of a template (in scene and template files alike):
//   {"instance": "PausePanel", "id": "pausePanel", "active": false, "position": [0, 0],
//    "overrides": [
//      {"object": "Panel/Title", "active": true, "components": [{"component": "Spinner"}]},
//      {"object": "Resume", "component": "UIButton", "index": 0, "enabled": true,
//       "onClick": [{"object": "controller", "component": "GameStateController",
//                    "method": "OnResume"}]}],
//    "children": [object, ...]}
// It is a copy of the template's original. Its root takes the entry's name, tag, active,
// position, rotation and scale where given, else the template root's. An override addresses
// an object by its path of names below the root ("Panel/Title"; no "object" is the root
// itself), names read as they stand when the override is read. Without "component" it sets
// the object's name, tag, active, position, rotation or scale and may add "components";
// with "component" it sets fields of that component, picked by exact type; an object with
// two of the type needs "index" (0 is the first). "children" are added under the root after
// the template's own. Values in overrides and added children resolve in this file, so a
// template's button can be bound to the scene's controller; references inside the template
// point at the instance's own copies. Other objects of the file reach inside an instance by
// its id and a path: {"object": "pausePanel/Panel/Title"} (any object's id takes a path).
//
// Loading is two passes: every object (instances included, with their overrides and added
// children) is staged first, then settings and references are read, so references may point
// forward and no hook runs before the whole file exists. A component whose class needs a
// sibling (Settings::needs) must have one on its object. Anything unknown or wrong is refused
// with a SceneFileError naming the file and the place; a template that cannot be used is
// refused at the place that names it, quoting the template's own file and place. Numbers must
// be finite and fit their field (placement within ±100000, colours 0 to 1, declared ranges);
// quoted file content is cut at 80 bytes.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/settings.h"

namespace engine {

class Engine;

// Objects nest at most this many levels (a top-level object is level 1), an instance's
// copied tree counted where it lands: far deeper than any real scene, and shallow enough that
// loading, copying, activating and destroying stay well within the stack, sanitizers included.
// Deeper files are refused.
inline constexpr int kMaxSceneDepth = 64;

// A scene file, with the copies its instances make and those its components make ahead (a
// pool's buffers), makes at most this many objects and components; a template file too. A
// file asking for more is refused at load with its count, before the memory is spent. The
// largest shipped scene (world 2, its pools' buffers included) makes 173 objects and 974
// components: the bounds leave a hundred times the objects and sixty times the components.
inline constexpr long long kMaxSceneObjects = 20000;
inline constexpr long long kMaxSceneComponents = 60000;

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
