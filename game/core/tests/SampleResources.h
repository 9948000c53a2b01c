#pragma once
// The sample bundle's built-in resources for tests that read what the player
// reads: its resource manager, loaded from the bundle's "globalgamemanagers",
// becomes the process's (its text assets load from that file on demand).
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ResourceManager.h"
#include "serialize/PersistentManager.h"

namespace gametest
{
inline bool UseSampleResources()
{
    PersistentManager* files = GetPersistentManager();
    if (files == nullptr)
        return false;
    const int32_t id = files->InstanceIdForPathAndLocalId(core::string(BRUME_SAMPLE_BUNDLE "/Data/globalgamemanagers"),
                                                          kResourceManagerSlot + 1);
    Object* manager = PPtr<Object>::Resolve(id);
    if (manager == nullptr || !manager->Is<ResourceManager>())
        return false;
    GameManagerTable::Set(kResourceManagerSlot, static_cast<ResourceManager*>(manager));
    return true;
}
} // namespace gametest
