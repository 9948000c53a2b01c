#pragma once
// The halos of the frame. Created after the render manager by the graphics
// settings' class start-up and destroyed before it; halos register once the
// halo component lands.
class HaloManager
{
public:
    int GetHaloCount() const { return m_HaloCount; }

private:
    int m_HaloCount = 0;
};

void CreateHaloManager();
void DestroyHaloManager();
HaloManager* GetHaloManagerPtr();
