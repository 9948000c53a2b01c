#pragma once
// One scene the player knows: its files, build index, load state, level
// managers and the list of its root transforms. Shared between the scene
// manager's lists and load operations (on both threads), hence the atomic
// reference count.
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/SceneManager/SceneRootNode.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class BrumeScene : public ThreadSharedObject
{
public:
    enum LoadingState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };
    static constexpr int kLevelManagerCount = 4;
    // Manager-table slot of the first level manager.
    static constexpr int kFirstLevelManagerSlot = 23;

    // Made with BRUME_NEW under `label`; freed by the last Release.
    BrumeScene(MemLabelId label, const core::string& path, const core::string& assetPath, const uint8_t guid[16],
               int32_t buildIndex);

    // Hook for subclasses; does nothing here.
    virtual void OnSceneRecordChanged() {}

    int32_t GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetAssetPath() const { return m_AssetPath; }
    const uint8_t* GetGuid() const { return m_Guid; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    LoadingState GetLoadingState() const { return static_cast<LoadingState>(m_LoadingState); }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == kLoaded; }

    // Instance ids of the four level managers (slots 23 to 26), 0 for none.
    int32_t GetLevelGameManager(int index) const { return m_LevelGameManagers[index]; }
    void SetLevelGameManager(int index, int32_t instanceID) { m_LevelGameManagers[index] = instanceID; }

    uint64_t GetSceneMask() const { return m_SceneMask; }
    size_t GetRootCount() const;
    // In the order they were added; null past the end.
    Transform* GetRoot(size_t i) const;
    // Every root in list order, appended.
    void GetRoots(dynamic_array<Transform*>& out) const;
    Transform* GetFirstRoot() const { return m_Roots.next != &m_Roots ? m_Roots.next->owner : nullptr; }
    bool HasRoots() const { return m_Roots.next != &m_Roots; }

    // Links the transform at the end unless it is already in a list.
    void LinkRoot(Transform& transform);
    // Unlinks it when linked and clears its scene.
    static void UnlinkRoot(Transform& transform);
    // Every root unlinked, scene pointers cleared.
    void UnlinkAllRoots();
    // Moves every root to the end of `destination`'s list.
    void MoveRootsTo(BrumeScene& destination);

protected:
    ~BrumeScene() override;

private:
    friend class RuntimeSceneManager;
    // The "DontDestroyOnLoad" scene lives inside the manager, not on the heap.
    BrumeScene(const char* name);

    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_AssetPath;
    uint8_t m_Guid[16] = {};
    int32_t m_BuildIndex = -1;
    int32_t m_LoadingState = kNotLoaded;
    int32_t m_LevelGameManagers[kLevelManagerCount] = {};
    SceneRootNode m_Roots; // sentinel of a circular list
    uint64_t m_SceneMask = 0x8000000000000000ull;
};
