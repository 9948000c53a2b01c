#pragma once
// Registration of the physics module's interfaces (IPhysics, IRaycast) with
// the module registry, from engine start-up to clean-up.
void RegisterPhysicsModule();
void UnregisterPhysicsModule();
void CreateRaycastInterface();
void DestroyRaycastInterface();
// The scripting calls of the physics queries (Runtime/Export/PhysicsBindings.h).
void RegisterPhysicsBindings();
