#pragma once
// Seam until renderers and mesh filters land: the setters primitive
// creation calls. Without those classes there is nothing to set.
class Object;
namespace Brume
{
class Component;
}

inline void RendererSetMaterial(Brume::Component& /*renderer*/, int /*index*/, Object* /*material*/)
{
}
inline void MeshFilterSetSharedMesh(Brume::Component& /*meshFilter*/, Object* /*mesh*/)
{
}
