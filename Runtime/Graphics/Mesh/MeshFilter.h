#pragma once
// Names the mesh a game object draws: the filter pushes its mesh into the
// game object's mesh renderer whenever either of them changes.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;
class MeshRenderer;
class MessageIdentifier;

extern MessageIdentifier kMeshFilterChanged; // "OnMeshFilterChanged", no data

class MeshFilter : public Brume::Component
{
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);
    ~MeshFilter() override;

    void AfterLoad(AfterLoadMode mode) override;
    void BeforeDestroyComponent() override;

    int32_t GetMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const { return m_Mesh.Get(); }
    void SetMeshReference(int32_t meshID);
    void PushMeshToRenderer();
    // This filter's own copy of its mesh (the scripting property `mesh`).
    Mesh* GetPrivateMesh();

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    MeshRenderer* FindRenderer() const;
    void SendChanged();

    PPtr<Mesh> m_Mesh;
};
