#pragma once
// What the kit asks of its host: an error callback, an allocator, the
// engine's pair filter, and the step itself.
#include "platform/physicskit/PxPhysicsAPI.h"

// Kit reports become log entries "[Physics.PhysX] ..."; debug and
// performance warnings are dropped.
class ErrorStream : public pxkit::PxErrorCallback
{
public:
    void reportError(pxkit::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

// Kit memory under the physics label, 16-byte aligned.
class NovodexAllocator : public pxkit::PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* ptr) override;
};

ErrorStream& GetErrorStream();
NovodexAllocator& GetNovodexAllocator();

// Which shape pairs interact, and what they report (filter words of the
// colliders: layer and wanted reports, collider identity, actor kind).
pxkit::PxFilterFlags PhysicsFilterShader(pxkit::PxFilterObjectAttributes attributes0, pxkit::PxFilterData data0,
                                         pxkit::PxFilterObjectAttributes attributes1, pxkit::PxFilterData data1,
                                         pxkit::PxPairFlags& pairFlags);

// One kit step; the scene's callback receives its events before this returns.
void RunKitStep(pxkit::PxScene& scene, float step);
