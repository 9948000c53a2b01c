#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "serialize/PersistentManager.h"

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager()->ReleaseUnusedFiles();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeScriptReferences, m_RuntimeObjectsAsRoots);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences, bool runtimeObjectsAsRoots)
{
    UnloadUnusedAssetsOperation* operation =
        BRUME_NEW(UnloadUnusedAssetsOperation, kMemDefault)(kMemDefault, includeScriptReferences, runtimeObjectsAsRoots);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
