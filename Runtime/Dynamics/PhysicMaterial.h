#pragma once
// The asset that gives colliders friction and bounce; owns one kit material.
#include "Runtime/BaseClasses/NamedObject.h"

namespace pxkit
{
class PxMaterial;
}

class PhysicMaterial : public NamedObject
{
public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);

    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    void PrepareForDestroy() override;

    // Writes the clamped values to `kit`, or to the own kit material when null.
    void ApplyToKitMaterial(pxkit::PxMaterial* kit) const;
    pxkit::PxMaterial* GetKitMaterial() const { return m_KitMaterial; }
    void ReleaseKitMaterial();

    // Clamps as the kit receives them.
    static float ClampFriction(float f);
    static float ClampBounciness(float b);

    int32_t frictionCombine = 0;
    int32_t bounceCombine = 0;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    pxkit::PxMaterial* m_KitMaterial = nullptr;
};
