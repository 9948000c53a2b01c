#pragma once
// What the scripting calls of Mesh do once the bridge has checked the mesh
// object: channels as scripting arrays of the element type the channel and
// dimension call for, indices per submesh, mesh creation and the channel
// queries. Everything forwards to the mesh's editing operations.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

class Mesh;

// The scripting value types of the channels' elements, under their
// scripting names (BrumeEngine.Vector3 is a Vector3f, and so on).
namespace ScriptMath
{
using Vector2 = ::Vector2f;
using Vector3 = ::Vector3f;
using Vector4 = ::Vector4f;
using Color = ::ColorRGBAf;
using Color32 = ::ColorRGBA32;
} // namespace ScriptMath

BRUME_SCRIPT_VALUE_TYPE(ScriptMath::Vector2)
BRUME_SCRIPT_VALUE_TYPE(ScriptMath::Vector3)
BRUME_SCRIPT_VALUE_TYPE(ScriptMath::Vector4)
BRUME_SCRIPT_VALUE_TYPE(ScriptMath::Color)
BRUME_SCRIPT_VALUE_TYPE(ScriptMath::Color32)

namespace MeshScriptHelpers
{
// Vertex-count elements: Color32 or Color for the colour channel, Vector2,
// Vector3 or Vector4 for dimension 2, 3 or 4 of any other; null otherwise.
ScriptingArrayPtr GetAllocArrayFromChannel(Mesh& mesh, int channel, bool colors32, int dimension);
// The first `count` elements of `values` (the element type above) into the
// channel; a null array removes it. Blend weights and indices cannot be set.
void SetArrayForChannel(Mesh& mesh, int channel, bool colors32, int dimension, ScriptingArrayPtr values,
                        uint32_t count);
dynamic_array<uint32_t> GetIndices(const Mesh& mesh, int subMesh, bool applyBaseVertex);
// Submesh -1: the mesh keeps one submesh, which takes the indices.
bool SetIndices(Mesh& mesh, int subMesh, int topology, const uint32_t* indices, uint32_t count,
                bool calculateBounds, int32_t baseVertex);
// A new mesh bound to the scripting object (which may be null).
Mesh* CreateMesh(ScriptingObjectPtr wrapper);
Mesh* CreateMeshForTerrain(AfterLoadMode mode, MemLabelId label);
void PrintErrorCantAccessChannel(const Mesh& mesh, int channel);
bool HasChannel(const Mesh& mesh, int channel);
} // namespace MeshScriptHelpers
