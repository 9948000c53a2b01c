#include "Runtime/Dynamics/PhysicMaterial.h"

#include <cstring>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

namespace
{
void InitializePhysicMaterial()
{
    SerializedFieldRenames::Add("PhysicMaterial", "bouncyness", "bounciness");
}

// The largest float below the maximum, which the kit still accepts.
constexpr float kMaxFriction = 3.4028233e38f;
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(PhysicMaterial, &NamedObject::s_TypeRecord, "PhysicMaterial", "", 134, false,
                             InitializePhysicMaterial, nullptr, nullptr)

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

float PhysicMaterial::ClampFriction(float f)
{
    return f < 0.0f ? 0.0f : (f > kMaxFriction ? kMaxFriction : f);
}

float PhysicMaterial::ClampBounciness(float b)
{
    return b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
}

void PhysicMaterial::ApplyToKitMaterial(PxMaterial* kit) const
{
    if (kit == nullptr)
        kit = m_KitMaterial;
    if (kit == nullptr)
        return;
    kit->setDynamicFriction(ClampFriction(dynamicFriction));
    kit->setStaticFriction(ClampFriction(staticFriction));
    kit->setRestitution(ClampBounciness(bounciness));
    kit->setFrictionCombineMode(static_cast<PxCombineMode::Enum>(frictionCombine));
    kit->setRestitutionCombineMode(static_cast<PxCombineMode::Enum>(bounceCombine));
}

void PhysicMaterial::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    if (m_KitMaterial == nullptr)
    {
        m_KitMaterial =
            physics->createMaterial(ClampFriction(staticFriction), ClampFriction(dynamicFriction), ClampBounciness(bounciness));
        if (m_KitMaterial == nullptr)
            LOG_ERROR_OBJ(GetInstanceID(), "Could not create Material. Maybe you have too many materials in your scene. "
                                           "Only 65535 are allowed.");
    }
    ApplyToKitMaterial(nullptr);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr && manager->GetDefaultMaterial() == this)
        ApplyToKitMaterial(GetDefaultKitMaterial());
}

void PhysicMaterial::ResetToDefaults()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    PhysicMaterial* d = manager != nullptr ? manager->GetDefaultMaterial() : nullptr;
    if (d != nullptr && d != this)
    {
        core::string name(d->GetName());
        name += " (Instance)";
        SetName(name.c_str());
        frictionCombine = d->frictionCombine;
        bounceCombine = d->bounceCombine;
        dynamicFriction = d->dynamicFriction;
        staticFriction = d->staticFriction;
        bounciness = d->bounciness;
        return;
    }
    dynamicFriction = 0.6f;
    staticFriction = 0.6f;
    bounciness = 0.0f;
    frictionCombine = 0;
    bounceCombine = 0;
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
        m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

void PhysicMaterial::PrepareForDestroy()
{
    ReleaseKitMaterial();
    NamedObject::PrepareForDestroy();
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TRANSFER(dynamicFriction);
    TRANSFER(staticFriction);
    TRANSFER(bounciness);
    TRANSFER(frictionCombine);
    TRANSFER(bounceCombine);
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
