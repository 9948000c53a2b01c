// Any bytes as cooked triangle and convex mesh data: the reader must refuse
// or accept them without reading out of range, and an accepted mesh must
// only name its own vertices.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/physicskit/PxPhysicsAPI.h"

using namespace pxkit;

namespace
{
class QuietErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};

class Heap : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override { return std::malloc(size); }
    void deallocate(void* p) override { std::free(p); }
};

struct BytesStream : PxInputStream
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    BytesStream(const uint8_t* d, size_t n) : data(d), size(n) {}
    uint32_t read(void* destination, uint32_t count) override
    {
        const size_t n = count < size - at ? count : size - at;
        std::memcpy(destination, data + at, n);
        at += n;
        return static_cast<uint32_t>(n);
    }
};

void Check(PxBaseMesh* mesh)
{
    if (mesh == nullptr)
        return;
    for (uint32_t i = 0; i < mesh->getNbTriangles() * 3; ++i)
        if (mesh->getTriangles()[i] >= mesh->getNbVertices())
            std::abort();
    mesh->release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Heap heap;
    static QuietErrors errors;
    static PxFoundation* foundation = PxCreateFoundation(heap, errors);
    static PxPhysics* physics = PxCreatePhysics(*foundation);
    BytesStream triangles(data, size);
    Check(physics->createTriangleMesh(triangles));
    BytesStream convex(data, size);
    Check(physics->createConvexMesh(convex));
    return 0;
}
