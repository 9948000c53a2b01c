#pragma once
// The start-up bundle update: a small state machine driven by the resource
// cache's downloader. A check downloads the server information and the
// bundle list and sorts every listed bundle by whether the engine cache holds
// its version and by download category; a download fetches one category's
// bundles, at most three requests at a time, after the size has been
// announced; a load takes the cached bundles into the resource cache. The
// work runs in coroutines on a persistent host behaviour.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "game/core/base/BundleDownloadSets.h"
#include "game/core/generic/StateMachine.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/WebRequest/BrumeWebRequest.h"

namespace game
{
class BundleDownloader;
class BundleInfo;
class ResourceCache;

// The behaviour the downloader's coroutines run on.
class BundleDownloaderHost : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(BundleDownloaderHost, BrumeEngine::MonoBehaviour)
};

class ActiveDownload
{
public:
    ActiveDownload(BundleInfo* entry, BrumeEngine::Networking::BrumeWebRequest* request);
    // delta = received now - received at the previous update.
    void UpdateBytes();

    sys::Ref<BundleInfo> entry;
    sys::Ref<BrumeEngine::Networking::BrumeWebRequest> request;
    int64_t lastBytes = 0;
    int64_t delta = 0;
};

// A bounded set of concurrent bundle requests, polled once a frame.
class DownloadQueue
{
public:
    using OnFinished = std::function<void(BrumeEngine::Networking::BrumeWebRequest*, BundleInfo*)>;

    DownloadQueue(int32_t maxParallel, OnFinished onFinished);
    bool IsFull() const;
    // A cached-or-download request of the entry's url, hash and crc.
    bool TryAdd(BundleInfo* entry);
    void UpdateAll();
    // Hands each finished request to the callback (then frees it), counting
    // it and, for a network error, its failure.
    void PollFinished();
    // Counters to 0, nothing in flight kept.
    void Clear();

    int32_t get_Finished() const { return m_Finished; }
    void set_Finished(int32_t value) { m_Finished = value; }
    int32_t get_Failed() const { return m_Failed; }
    std::vector<ActiveDownload>& get_Active() { return m_Active; }

private:
    int32_t m_MaxParallel;
    int32_t m_Finished = 0;
    int32_t m_Failed = 0;
    std::vector<ActiveDownload> m_Active;
    OnFinished m_OnFinished;
};

// Loads every bundle whose version the engine cache holds.
class BundleLoadStep : public IState
{
public:
    static constexpr int32_t kMaxTries = 3;

    BundleLoadStep(BundleDownloader* downloader, std::function<void()> onDone, std::function<void(float)> onProgress);
    void Reset();
    void Start();
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}
    DownloadQueue& get_Queue() { return m_Queue; }

private:
    void StartNext();
    void OnFinished(BrumeEngine::Networking::BrumeWebRequest* request, BundleInfo* entry);
    sys::Routine Run();

    BundleDownloader* m_Downloader;
    std::function<void()> m_OnDone;
    std::function<void(float)> m_OnProgress;
    int32_t m_Next = 0;
    DownloadQueue m_Queue;
    // Failed loads per bundle url in this run.
    std::map<std::string, int32_t> m_Tries;
};

// Downloads the bundles of the downloader's tag's category.
class BundleDownloadStep : public IState
{
public:
    using Confirm = std::function<void(std::function<void()> proceed, const core::string& sizeText)>;

    BundleDownloadStep(BundleDownloader* downloader, std::function<void()> onDone, Confirm onConfirm,
                       std::function<void(int64_t, int64_t)> onProgress);
    void Reset();
    void Start();
    // Announces the size of the categories (1 and 2 together, or 3).
    void AskConfirm();
    void StartRoutine();
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override {}

    int64_t get_TotalBytes() const { return m_TotalBytes; }
    int32_t get_AnnouncedCount() const { return m_AnnouncedCount; }
    DownloadQueue& get_Queue() { return m_Queue; }

private:
    void StartNext();
    void OnFinished(BrumeEngine::Networking::BrumeWebRequest* request, BundleInfo* entry);
    sys::Routine Run();

    BundleDownloader* m_Downloader;
    std::function<void()> m_OnDone;
    Confirm m_OnConfirm;
    std::function<void(int64_t, int64_t)> m_OnProgress;
    int32_t m_Next = 0;
    int32_t m_AnnouncedCount = 0;
    int64_t m_TotalBytes = 0;
    BundleDownloadSets::List* m_Targets = nullptr;
    DownloadQueue m_Queue;
};

enum class BundleFlowState : int32_t
{
    None = 0,
    Check = 1,
    Sort = 2,
    Download = 3,
    Load = 4,
};

class BundleUpdateFlow
{
public:
    explicit BundleUpdateFlow(BundleDownloader* downloader);
    BundleUpdateFlow(const BundleUpdateFlow&) = delete;
    BundleUpdateFlow& operator=(const BundleUpdateFlow&) = delete;

    // 1 checks, 3 downloads (only when category 1 or 2 is pending; else
    // completes at once), 4 loads; other types do nothing.
    void Start(int32_t type);
    // None -> check -> sort; from any other state the flow completes.
    void Advance();
    // Sorts the listed bundles into the download sets.
    void Sort();

    BundleFlowState get_State() const { return m_Machine.get_CurrentId(); }
    BundleDownloadStep& get_DownloadStep() { return m_DownloadStep; }
    BundleLoadStep& get_LoadStep() { return m_LoadStep; }

    std::function<void()> onComplete;
    std::function<void(int64_t, int64_t)> onBytes;
    std::function<void(std::function<void()>)> onDownloadBegin;
    std::function<void(float)> onProgress;

private:
    class CheckState : public IState
    {
    public:
        explicit CheckState(BundleUpdateFlow& flow) : m_Flow(flow) {}
        void OnEnter() override;
        void OnUpdate() override {}
        void OnExit() override {}

    private:
        BundleUpdateFlow& m_Flow;
    };
    class SortState : public IState
    {
    public:
        explicit SortState(BundleUpdateFlow& flow) : m_Flow(flow) {}
        void OnEnter() override;
        void OnUpdate() override {}
        void OnExit() override {}

    private:
        BundleUpdateFlow& m_Flow;
    };

    BundleDownloader* m_Downloader;
    StateMachine<BundleFlowState> m_Machine;
    CheckState m_CheckState;
    SortState m_SortState;
    BundleDownloadStep m_DownloadStep;
    BundleLoadStep m_LoadStep;
};

class BundleDownloader
{
public:
    static constexpr const char* kServerInfoFile = "server_info.json";
    static constexpr const char* kBundleListFile = "bundle_list.json";
    static constexpr const char* kHostName = "BundleDownloader";
    // The path piece of content URLs and the folder marker of shared files.
    static constexpr const char* kPathPiece = "ios";
    static constexpr const char* kSharedMarker = "@shared";
    static constexpr const char* kSharedHost = "shared.content";

    explicit BundleDownloader(ResourceCache* owner);
    ~BundleDownloader();
    BundleDownloader(const BundleDownloader&) = delete;
    BundleDownloader& operator=(const BundleDownloader&) = delete;

    // Nothing when `tag` is not 0 and already current.
    void Start(int32_t type, int32_t tag);
    void OnFlowComplete();
    void OnFlowBytes(int64_t received, int64_t total);
    void OnDownloadBegin(const std::function<void()>& proceed);
    void OnFlowProgress(float fraction);
    // Runs the routine on the host while it lives.
    void StartRoutine(sys::Routine routine);
    void DestroyHost();
    static bool HasPendingDownloads();
    // "https://" + the base URL's host part (schemes removed) + "/" + path
    // piece + ["/" + folder] + "/" + file.
    static core::string BuildUrl(bool withFolder, const char* fileName, const char* folder);
    // Server information, then the bundle list; any failure is logged and
    // the check completes through `next` (no further request).
    sys::Routine ListDownloadRoutine(std::function<void()> next);

    ResourceCache* get_Owner() const { return m_Owner; }
    BundleUpdateFlow& get_Flow() { return m_Flow; }
    BundleDownloaderHost* get_Host() const { return m_Host.Get(); }

    int32_t busy = 0;
    int32_t tag = 0;
    int64_t downloadedBytes = 0;
    int32_t downloadedCount = 0;
    std::function<void()> onComplete;
    std::function<void(int64_t, int64_t)> onBytes;
    std::function<void(float)> onProgress;

private:
    ResourceCache* m_Owner;
    sys::Ref<BundleDownloaderHost> m_Host;
    BundleUpdateFlow m_Flow;
};
} // namespace game
