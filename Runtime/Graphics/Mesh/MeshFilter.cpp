#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferKinds.h"

MessageIdentifier kMeshFilterChanged("OnMeshFilterChanged", MessageIdentifier::kNativeOnly);

namespace
{
void OnDidAddComponent(Brume::Component* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->PushMeshToRenderer();
}

void SeamSetSharedMesh(Brume::Component& component, Object* mesh)
{
    if (component.Is<MeshFilter>())
        static_cast<MeshFilter&>(component).SetMeshReference(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void InitializeMeshFilterClass()
{
    GetRendererSeamHooks().setSharedMesh = SeamSetSharedMesh;
    MessageHandlerRegistry::RegisterHandler(&MeshFilter::s_TypeRecord, kDidAddComponent, OnDidAddComponent, nullptr);
}

void PostInitializeMeshFilterClass()
{
    SerializedFieldRenames::Add("MeshFilter", "m_LodMesh", "m_Mesh");
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(MeshFilter, &Brume::Component::s_TypeRecord, "MeshFilter", "", 33, false,
                             InitializeMeshFilterClass, PostInitializeMeshFilterClass, nullptr)

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode)
{
}

MeshFilter::~MeshFilter() = default;

MeshRenderer* MeshFilter::FindRenderer() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<MeshRenderer>() : nullptr;
}

void MeshFilter::SendChanged()
{
    MessageData data;
    SendMessageToGameObject(kMeshFilterChanged, data);
}

void MeshFilter::AfterLoad(AfterLoadMode mode)
{
    Brume::Component::AfterLoad(mode);
    PushMeshToRenderer();
}

void MeshFilter::SetMeshReference(int32_t meshID)
{
    m_Mesh = PPtr<Mesh>(meshID);
    if (MeshRenderer* renderer = FindRenderer())
        renderer->SetMeshReference(meshID);
    SendChanged();
}

void MeshFilter::PushMeshToRenderer()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    MeshRenderer* renderer = FindRenderer();
    if (renderer != nullptr && renderer->GetMeshReference() != m_Mesh.GetInstanceID())
        renderer->SetMeshReference(m_Mesh.GetInstanceID());
    SendChanged();
}

void MeshFilter::BeforeDestroyComponent()
{
    MeshRenderer* renderer = FindRenderer();
    if (renderer != nullptr && renderer->GetMeshReference() != 0)
        renderer->SetMeshReference(0);
    SendChanged();
}

Mesh* MeshFilter::GetPrivateMesh()
{
    Mesh* shared = m_Mesh.Get();
    Mesh* own = Mesh::InstantiateForComponent(shared, *this);
    if (own == shared)
        return own;
    if (MeshRenderer* renderer = FindRenderer())
    {
        // A new mesh clears the renderer's static-batch range: keep it.
        const StaticBatchInfo saved = renderer->GetStaticBatchInfo();
        SetMeshReference(own->GetInstanceID());
        renderer->SetStaticBatchInfo(saved.firstSubMesh, saved.subMeshCount);
    }
    else
        SetMeshReference(own->GetInstanceID());
    return own;
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
