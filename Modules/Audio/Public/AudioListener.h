#pragma once
// The ears of the scene: gives the kit's 3D listener its position, velocity
// and orientation every update.
#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioList.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class AudioListener : public AudioBehaviour
{
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    void UpdateAttributes();
    void ApplyFilters();
    void ReleaseFilterDSPs();
    const Vector3f& GetPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }

    AudioListNode<AudioListener> m_Node{this};
    BRUME_DECLARE_OBJECT_CLASS

private:
    Vector3f m_LastPosition{0, 0, 0};
    Vector3f m_Velocity{0, 0, 0};
    Matrix4x4f m_WorldToLocal;
};
