#pragma once
// The least of a culling group the bindings dispose of: destroying it
// detaches it from its camera (nothing is attached until culling groups
// land).
class CullingGroup
{
public:
    CullingGroup() = default;
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;
    void Destroy() { m_Destroyed = true; }
    bool IsDestroyed() const { return m_Destroyed; }

private:
    bool m_Destroyed = false;
};
