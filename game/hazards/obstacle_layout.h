#pragma once
// How the next wall is laid out: a builder per sweep direction draws a random gap and speed
// into a plain description, and the directional spawner alternates between its two builders
// and applies each description to a copy taken from the pool.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/handle.h"
#include "engine/scene/settings.h"
#include "game/hazards/obstacle_data.h"

namespace game {

enum class ObstacleSpawnDirection : std::int32_t { Horizontal = 0, Vertical = 100 };

class ObstacleDirectionalData {
public:
    virtual ~ObstacleDirectionalData() = default;
    virtual ObstacleDataContainer Build() = 0;
};

class ObstacleDirectionalDataImpl : public ObstacleDirectionalData {
public:
    static constexpr float OBSTACLE_HEIGHT = 0.02f;  // a piece's thickness, of the view height
    static constexpr float MINIMUM_SCALE = 0.05f;    // the shortest piece, of the view

    ObstacleDirectionalDataImpl(Direction direction, BoundsLocation location)
        : moveDirection(direction), boundsLocation(location) {}

    ObstacleDataContainer Build() override = 0;

protected:
    virtual void SetScale(ObstacleDataContainerSide& leftSide,
                          ObstacleDataContainerSide& rightSide) = 0;
    virtual ObstacleDataContainer GetDefaultContainer() = 0;

    // The two lengths, first piece first: one drawn, the other what the gap leaves over, so
    // lengths and gap always make up the whole view.
    static std::array<float, 2> DrawLengths(float gap);

    Direction moveDirection;
    BoundsLocation boundsLocation;
};

// Pieces hang from the top and the bottom edge; the wall sweeps sideways.
class ObstacleHorizontalDataImpl final : public ObstacleDirectionalDataImpl {
public:
    static constexpr float MINIMUM_OBSTACLE_GAP = 0.35f;
    static constexpr engine::Vec2 MIN_MAX_MOVEMENT_SPEED{1.0f, 1.5f};

    using ObstacleDirectionalDataImpl::ObstacleDirectionalDataImpl;
    ObstacleDataContainer Build() override;

protected:
    void SetScale(ObstacleDataContainerSide& leftSide,
                  ObstacleDataContainerSide& rightSide) override;
    ObstacleDataContainer GetDefaultContainer() override;
};

// Pieces reach in from the left and the right edge; the wall sweeps up or down.
class ObstacleVerticalDataImpl final : public ObstacleDirectionalDataImpl {
public:
    static constexpr float MINIMUM_OBSTACLE_GAP = 0.45f;
    static constexpr engine::Vec2 MIN_MAX_MOVEMENT_SPEED{1.0f, 2.0f};

    using ObstacleDirectionalDataImpl::ObstacleDirectionalDataImpl;
    ObstacleDataContainer Build() override;

protected:
    void SetScale(ObstacleDataContainerSide& leftSide,
                  ObstacleDataContainerSide& rightSide) override;
    ObstacleDataContainer GetDefaultContainer() override;
};

// The scene has no pool to take walls from.
class ObjectPoolNotFound : public std::runtime_error {
public:
    ObjectPoolNotFound() : std::runtime_error("Object pool not found") {}
};

class ObstacleDirectionSpawner {
public:
    virtual ~ObstacleDirectionSpawner() = default;
    // The next wall, laid out and still inactive; none when the pool has no such template.
    // Throws ObjectPoolNotFound without a pool.
    virtual engine::Ref<engine::SceneObject> SpawnNew(const std::string& prefabName) = 0;
};

class ObstacleDirectionalSpawner final : public ObstacleDirectionSpawner {
public:
    ObstacleDirectionalSpawner(std::unique_ptr<ObstacleDirectionalData> dataDirectionOne,
                               std::unique_ptr<ObstacleDirectionalData> dataDirectionTwo);

    engine::Ref<engine::SceneObject> SpawnNew(const std::string& prefabName) override;
    int currentIndex() const { return _currentIndex; }

private:
    void ApplyData(ObstacleData& data, const ObstacleDataContainer& dataContainer);
    void ApplyIndividualObstacleData(ObstacleData& mainData, ObstacleData::ObstacleSide side,
                                     const ObstacleDataContainerSide& sideData);
    void SwitchLocations();

    std::array<std::unique_ptr<ObstacleDirectionalData>, 2> _dataBuilders;
    int _currentIndex = 0;
};

class ObstacleDirectionalSpawnerFactory {
public:
    // None for a value that is neither Horizontal nor Vertical.
    std::unique_ptr<ObstacleDirectionSpawner> Make(ObstacleSpawnDirection direction) const;
};

}  // namespace game

ENGINE_ENUM_NAMES(game::ObstacleSpawnDirection,
                  {"Horizontal", game::ObstacleSpawnDirection::Horizontal},
                  {"Vertical", game::ObstacleSpawnDirection::Vertical});
