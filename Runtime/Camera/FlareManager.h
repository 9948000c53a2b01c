#pragma once
// The lens flares of the frame. Created last by the graphics settings' class
// start-up and destroyed first; flares register once the flare component
// lands.
class FlareManager
{
public:
    int GetFlareCount() const { return m_FlareCount; }

private:
    int m_FlareCount = 0;
};

void CreateFlareManager();
void DestroyFlareManager();
FlareManager* GetFlareManagerPtr();
