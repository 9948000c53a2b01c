#pragma once
// Unloading unused assets: the loading thread closes the serialized files
// nothing uses any more and then waits while the main thread collects the
// unused assets.
#include "Runtime/PreloadManager/PreloadManager.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelId label, bool includeScriptReferences, bool runtimeObjectsAsRoots)
        : PreloadManagerOperation(label), m_IncludeScriptReferences(includeScriptReferences),
          m_RuntimeObjectsAsRoots(runtimeObjectsAsRoots)
    {
    }
    void Perform() override;
    void IntegrateMainThread() override;
    bool CanPerformNextBeforeIntegration() override { return false; }

private:
    bool m_IncludeScriptReferences;
    bool m_RuntimeObjectsAsRoots;
};

// Queued at once; the caller owns the returned reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences, bool runtimeObjectsAsRoots);
