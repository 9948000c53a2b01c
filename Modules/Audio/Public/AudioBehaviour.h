#pragma once
// The base of the audio components: behaviours the audio manager updates
// itself instead of the behaviour update lists.
#include "Runtime/GameCode/Behaviour.h"

class Transform;

class AudioBehaviour : public Behaviour
{
public:
    explicit AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS

protected:
    // 1: updated in the fixed step (a rigid body moves it), 2: every frame.
    int ResolveVelocityUpdateMode();
    Transform* GetTransform() const;
    int m_VelocityUpdateMode = 0;
};
