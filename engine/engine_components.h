#pragma once
namespace engine {
// Registers the engine's own component classes by name (idempotent).
void registerEngineComponents();
}  // namespace engine
