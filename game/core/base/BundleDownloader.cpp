#include "game/core/base/BundleDownloader.h"

#include <string>

#include "Runtime/Scripting/Scripting.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/base/BundleCache.h"
#include "game/core/base/BundleList.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/AssetBundle/AssetBundle.h"
#include "scripting-api/Core/Caching.h"
#include "scripting-api/Core/GameObject.h"

namespace game
{
using BrumeEngine::Networking::BrumeWebRequest;
using BrumeEngine::Networking::DownloadHandlerAssetBundle;
using BrumeEngine::Networking::WWW;

namespace
{
constexpr int32_t kMaxParallel = 3;

core::string Text(sys::String* text)
{
    return ScriptingStringToCore(text);
}

sys::String* New(const char* text)
{
    return sys::String::NewUTF8(text);
}

// The message of a raised scripting exception, for a log line.
std::string Describe(const sys::ScriptException& raised)
{
    auto* exception = static_cast<sys::Exception*>(raised.Get());
    return std::string(raised.Get()->GetClass()->name) + ": " + Text(exception->m_Message.Get()).c_str();
}

bool HasErrorText(BrumeWebRequest* request)
{
    return request->get_isNetworkError() || request->get_isHttpError();
}

// Requests the list's entries from `next` on until the queue is full. An
// entry whose bundle the cache already holds is not requested and counts as
// finished at once, so a step over held bundles still ends.
void StartNextEntries(const BundleDownloadSets::List& list, int32_t& next, DownloadQueue& queue, ResourceCache* cache)
{
    while (next < int32_t(list.size()))
    {
        BundleInfo* entry = list[size_t(next)].Get();
        if (cache->HasBundle(ScriptingStringToCore(entry->name.Get()).c_str()))
        {
            queue.set_Finished(queue.get_Finished() + 1);
            ++next;
            continue;
        }
        if (!queue.TryAdd(entry))
            return;
        ++next;
    }
}

BrumeEngine::AssetBundle* BundleOf(BrumeWebRequest* request)
{
    auto* handler = sys::As<DownloadHandlerAssetBundle>(request->get_downloadHandler());
    return handler != nullptr ? sys::As<BrumeEngine::AssetBundle>(handler->get_assetBundle()) : nullptr;
}
} // namespace

// --- ActiveDownload / DownloadQueue ------------------------------------------------------------------

ActiveDownload::ActiveDownload(BundleInfo* entry_, BrumeWebRequest* request_) : entry(entry_), request(request_)
{
}

void ActiveDownload::UpdateBytes()
{
    const int64_t now = int64_t(request->get_downloadedBytes());
    delta = now - lastBytes;
    lastBytes = now;
}

DownloadQueue::DownloadQueue(int32_t maxParallel, OnFinished onFinished)
    : m_MaxParallel(maxParallel), m_OnFinished(std::move(onFinished))
{
}

bool DownloadQueue::IsFull() const
{
    return m_MaxParallel <= int32_t(m_Active.size());
}

bool DownloadQueue::TryAdd(BundleInfo* entry)
{
    if (IsFull())
        return false;
    sys::Ref<DownloadHandlerAssetBundle> handler =
        DownloadHandlerAssetBundle::CreateCached(entry->url.Get(), entry->GetHash(), uint32_t(entry->crc));
    sys::Ref<BrumeWebRequest> request = BrumeWebRequest::Get(entry->url.Get(), handler.Get());
    request->BeginWebRequest();
    m_Active.emplace_back(entry, request.Get());
    return true;
}

void DownloadQueue::UpdateAll()
{
    for (size_t i = m_Active.size(); i-- > 0;)
        m_Active[i].UpdateBytes();
}

void DownloadQueue::PollFinished()
{
    for (size_t i = m_Active.size(); i-- > 0;)
    {
        BrumeWebRequest* request = m_Active[i].request.Get();
        if (!request->get_isDone())
            continue;
        // The callback may touch the list (a retried entry goes back to the
        // step's list, not here), so take the download out first.
        ActiveDownload done = m_Active[i];
        m_Active.erase(m_Active.begin() + std::ptrdiff_t(i));
        if (m_OnFinished)
            m_OnFinished(request, done.entry.Get());
        ++m_Finished;
        if (request->get_isNetworkError())
            ++m_Failed;
        request->Dispose();
    }
}

void DownloadQueue::Clear()
{
    m_Finished = 0;
    m_Failed = 0;
    for (ActiveDownload& download : m_Active)
        download.request->Dispose();
    m_Active.clear();
}

// --- BundleLoadStep ------------------------------------------------------------------------------------

BundleLoadStep::BundleLoadStep(BundleDownloader* downloader, std::function<void()> onDone,
                               std::function<void(float)> onProgress)
    : m_Downloader(downloader), m_OnDone(std::move(onDone)), m_OnProgress(std::move(onProgress)),
      m_Queue(kMaxParallel, [this](BrumeWebRequest* request, BundleInfo* entry) { OnFinished(request, entry); })
{
}

void BundleLoadStep::Reset()
{
    m_Next = 0;
}

void BundleLoadStep::OnEnter()
{
    Reset();
    Start();
}

void BundleLoadStep::Start()
{
    m_Next = 0;
    // Each load runs on its own counts: a held bundle skipped by an earlier
    // run would otherwise end this one early, or never.
    m_Queue.Clear();
    m_Tries.clear();
    if (m_OnProgress)
        m_OnProgress(0.0f);
    m_Downloader->StartRoutine(Run());
}

void BundleLoadStep::StartNext()
{
    StartNextEntries(BundleDownloadSets::GetCached(), m_Next, m_Queue, m_Downloader->get_Owner());
}

void BundleLoadStep::OnFinished(BrumeWebRequest* request, BundleInfo* entry)
{
    // A cached version that gives no bundle (its files damaged) fails like
    // a request with an error: both are tried again, a few times only.
    BrumeEngine::AssetBundle* bundle = HasErrorText(request) ? nullptr : BundleOf(request);
    if (bundle == nullptr)
    {
        const std::string key = Text(entry->url.Get()).c_str();
        const int32_t tries = ++m_Tries[key];
        if (tries < kMaxTries)
            BundleDownloadSets::Add(entry);
        else
            GameLog::ErrorFormat("[BundleLoad] {0} failed to load {1} times; giving up for this run.",
                                 {entry->FileName(), New(std::to_string(tries).c_str())});
    }
    else
    {
        BrumeEngine::Caching::MarkAsUsed(entry->url.Get(), entry->GetHash());
        m_Downloader->get_Owner()->AddBundle(Text(entry->name.Get()).c_str(), bundle);
    }
    const size_t count = BundleDownloadSets::GetCached().size();
    if (m_OnProgress && count > 0)
        m_OnProgress(float(m_Queue.get_Finished()) / float(count));
}

sys::Routine BundleLoadStep::Run()
{
    for (;;)
    {
        const int32_t total = int32_t(BundleDownloadSets::GetCached().size());
        if (m_Queue.get_Finished() >= total)
            break;
        if (!m_Queue.IsFull())
            StartNext();
        m_Queue.UpdateAll();
        m_Queue.PollFinished();
        co_yield nullptr;
    }
    if (m_OnDone)
        m_OnDone();
}

// --- BundleDownloadStep --------------------------------------------------------------------------------

BundleDownloadStep::BundleDownloadStep(BundleDownloader* downloader, std::function<void()> onDone, Confirm onConfirm,
                                       std::function<void(int64_t, int64_t)> onProgress)
    : m_Downloader(downloader), m_OnDone(std::move(onDone)), m_OnConfirm(std::move(onConfirm)),
      m_OnProgress(std::move(onProgress)),
      m_Queue(kMaxParallel, [this](BrumeWebRequest* request, BundleInfo* entry) { OnFinished(request, entry); })
{
}

void BundleDownloadStep::Reset()
{
    m_Next = 0;
    if (m_Downloader->tag == 3)
        m_Downloader->downloadedCount = 0;
    m_Queue.Clear();
}

void BundleDownloadStep::OnEnter()
{
    Start();
}

void BundleDownloadStep::Start()
{
    Reset();
    m_Targets = BundleDownloadSets::GetPending(m_Downloader->tag);
    if (m_Targets == nullptr || m_Targets->empty())
    {
        if (m_OnDone)
            m_OnDone();
        return;
    }
    m_AnnouncedCount = m_Downloader->tag == 3 ? BundleDownloadSets::CountPending({3})
                                              : BundleDownloadSets::CountPending({1, 2});
    if (m_Downloader->busy != 0)
        StartRoutine();
    else
        AskConfirm();
}

void BundleDownloadStep::AskConfirm()
{
    m_TotalBytes = 0;
    m_TotalBytes = m_Downloader->tag == 3 ? BundleDownloadSets::SumPendingSize({3})
                                          : BundleDownloadSets::SumPendingSize({1, 2});
    const core::string text = BundleCache::FormatSize(uint64_t(m_TotalBytes));
    if (m_OnConfirm)
        m_OnConfirm([this] { StartRoutine(); }, text);
}

void BundleDownloadStep::StartRoutine()
{
    m_Downloader->StartRoutine(Run());
}

void BundleDownloadStep::StartNext()
{
    StartNextEntries(*m_Targets, m_Next, m_Queue, m_Downloader->get_Owner());
}

void BundleDownloadStep::OnFinished(BrumeWebRequest* request, BundleInfo* entry)
{
    if (!request->get_isDone() || HasErrorText(request))
        return;
    BrumeEngine::AssetBundle* bundle = BundleOf(request);
    if (bundle == nullptr)
    {
        GameLog::InfoFormat("[BundleDownload] {0} gave no bundle.", {entry->FileName()});
        return;
    }
    m_Downloader->get_Owner()->AddBundle(Text(entry->name.Get()).c_str(), bundle);
    ++m_Downloader->downloadedCount;
}

sys::Routine BundleDownloadStep::Run()
{
    for (;;)
    {
        if (m_Queue.get_Finished() >= int32_t(m_Targets->size()))
            break;
        if (!m_Queue.IsFull())
            StartNext();
        m_Queue.UpdateAll();
        if (m_OnProgress)
            for (ActiveDownload& download : m_Queue.get_Active())
            {
                m_Downloader->downloadedBytes += download.delta;
                m_OnProgress(m_Downloader->downloadedBytes, m_TotalBytes);
            }
        m_Queue.PollFinished();
        co_yield nullptr;
    }
    if (m_OnDone)
        m_OnDone();
}

// --- BundleUpdateFlow ----------------------------------------------------------------------------------

BundleUpdateFlow::BundleUpdateFlow(BundleDownloader* downloader)
    : m_Downloader(downloader), m_CheckState(*this), m_SortState(*this),
      m_DownloadStep(
          downloader, [this] { Advance(); },
          [this](std::function<void()> proceed, const core::string&) {
              if (onDownloadBegin)
                  onDownloadBegin(proceed);
          },
          [this](int64_t received, int64_t total) {
              if (onBytes)
                  onBytes(received, total);
          }),
      m_LoadStep(
          downloader, [this] { Advance(); },
          [this](float fraction) {
              if (onProgress)
                  onProgress(fraction);
          })
{
    m_Machine.RegisterState(BundleFlowState::Check, &m_CheckState);
    m_Machine.RegisterState(BundleFlowState::Sort, &m_SortState);
    m_Machine.RegisterState(BundleFlowState::Download, &m_DownloadStep);
    m_Machine.RegisterState(BundleFlowState::Load, &m_LoadStep);
}

void BundleUpdateFlow::Start(int32_t type)
{
    switch (type)
    {
    case 1: m_Machine.ChangeState(BundleFlowState::Check, false); break;
    case 4: m_Machine.ChangeState(BundleFlowState::Load, false); break;
    case 3:
        if (BundleDownloadSets::HasPendingOfKind(1) || BundleDownloadSets::HasPendingOfKind(2))
            m_Machine.ChangeState(BundleFlowState::Download, true);
        else if (onComplete)
            onComplete();
        break;
    default: break;
    }
}

void BundleUpdateFlow::Advance()
{
    switch (m_Machine.get_CurrentId())
    {
    case BundleFlowState::None: m_Machine.ChangeState(BundleFlowState::Check, false); break;
    case BundleFlowState::Check: m_Machine.ChangeState(BundleFlowState::Sort, false); break;
    default:
        if (onComplete)
            onComplete();
        break;
    }
}

void BundleUpdateFlow::Sort()
{
    BundleList* list = m_Downloader->get_Owner()->get_BundleList();
    if (list != nullptr && list->Count() > 0)
    {
        BundleCache::Setup();
        BundleDownloadSets::ClearAll();
        for (int32_t i = 0; i < list->Count(); ++i)
            BundleDownloadSets::Add(list->Get(i));
    }
}

void BundleUpdateFlow::CheckState::OnEnter()
{
    m_Flow.m_Downloader->StartRoutine(m_Flow.m_Downloader->ListDownloadRoutine([flow = &m_Flow] { flow->Advance(); }));
}

void BundleUpdateFlow::SortState::OnEnter()
{
    m_Flow.Sort();
    m_Flow.Advance();
}

// --- BundleDownloader ----------------------------------------------------------------------------------

BundleDownloader::BundleDownloader(ResourceCache* owner) : m_Owner(owner), m_Flow(this)
{
    m_Flow.onComplete = [this] { OnFlowComplete(); };
    m_Flow.onBytes = [this](int64_t received, int64_t total) { OnFlowBytes(received, total); };
    m_Flow.onDownloadBegin = [this](std::function<void()> proceed) { OnDownloadBegin(proceed); };
    m_Flow.onProgress = [this](float fraction) { OnFlowProgress(fraction); };
    sys::Ref<BrumeEngine::GameObject> host = BrumeEngine::GameObject::Create(New(kHostName));
    m_Host = host->AddComponent<BundleDownloaderHost>();
    BrumeEngine::Object::DontDestroyOnLoad(host.Get());
}

BundleDownloader::~BundleDownloader() = default;

void BundleDownloader::Start(int32_t type, int32_t tag_)
{
    if (tag_ != 0 && tag_ == tag)
        return;
    tag = tag_;
    m_Flow.Start(type);
}

void BundleDownloader::OnFlowComplete()
{
    if (tag != 1)
        busy = 0;
    tag = 0;
    if (onComplete)
        onComplete();
}

void BundleDownloader::OnFlowBytes(int64_t received, int64_t total)
{
    if (onBytes)
        onBytes(received, total);
}

void BundleDownloader::OnDownloadBegin(const std::function<void()>& proceed)
{
    busy = 1;
    if (proceed)
        proceed();
}

void BundleDownloader::OnFlowProgress(float fraction)
{
    if (onProgress)
        onProgress(fraction);
}

void BundleDownloader::StartRoutine(sys::Routine routine)
{
    if (BrumeEngine::Object::IsAlive(m_Host.Get()) && routine.Get() != nullptr)
        m_Host->StartCoroutine(static_cast<sys::Object*>(routine.Get()));
}

void BundleDownloader::DestroyHost()
{
    if (BrumeEngine::Object::IsAlive(m_Host.Get()))
        BrumeEngine::Object::DestroyImmediate(m_Host->get_gameObject());
    m_Host = nullptr;
}

bool BundleDownloader::HasPendingDownloads()
{
    return BundleDownloadSets::HasPendingOfKind(3);
}

core::string BundleDownloader::BuildUrl(bool withFolder, const char* fileName, const char* folder)
{
    std::string host = DownloadConfig::Get().baseUrl.c_str();
    for (const char* scheme : {"https://", "http://"})
        for (size_t at = host.find(scheme); at != std::string::npos; at = host.find(scheme))
            host.erase(at, std::strlen(scheme));
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    const std::string file = fileName != nullptr ? fileName : "";
    const std::string folderText = folder != nullptr ? folder : "";
    std::string url = "https://";
    if (folderText == kSharedMarker)
        url += std::string(kSharedHost) + "/" + kPathPiece + "/" + file;
    else if (withFolder)
        url += host + "/" + kPathPiece + "/" + folderText + "/" + file;
    else
        url += host + "/" + kPathPiece + "/" + file;
    return core::string(url.c_str());
}

sys::Routine BundleDownloader::ListDownloadRoutine(std::function<void()> next)
{
    // Any failure ends the check through `next`: the caller must not wait for
    // ever on a list that will not come.
    const auto fail = [&next](const std::string& what) {
        GameLog::Error(("[BundleList] " + what).c_str());
        if (next)
            next();
    };
    sys::Ref<WWW> info = WWW::Create(New(BuildUrl(false, kServerInfoFile, "").c_str()));
    while (!info->get_isDone())
        co_yield nullptr;
    if (sys::String* error = info->get_error())
    {
        info->Dispose();
        fail(std::string(kServerInfoFile) + ": " + Text(error).c_str());
        co_return;
    }
    std::string problem;
    try
    {
        ResourceCache::ParseServerInfo(Text(info->get_text()).c_str());
    }
    catch (const sys::ScriptException& raised)
    {
        problem = std::string(kServerInfoFile) + ": " + Describe(raised);
    }
    info->Dispose();
    if (!problem.empty())
    {
        fail(problem);
        co_return;
    }

    sys::Ref<WWW> list = WWW::Create(New(BuildUrl(false, kBundleListFile, "").c_str()));
    while (!list->get_isDone())
        co_yield nullptr;
    if (sys::String* error = list->get_error())
    {
        list->Dispose();
        fail(std::string(kBundleListFile) + ": " + Text(error).c_str());
        co_return;
    }
    try
    {
        m_Owner->ParseBundleList(Text(list->get_text()).c_str());
    }
    catch (const sys::ScriptException& raised)
    {
        problem = std::string(kBundleListFile) + ": " + Describe(raised);
    }
    list->Dispose();
    if (!problem.empty())
    {
        fail(problem);
        co_return;
    }
    if (next)
        next();
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::BundleDownloaderHost, "Game.dll", "", [](sys::ClassBuilder<game::BundleDownloaderHost>&) {})
