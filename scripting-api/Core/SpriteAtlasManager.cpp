#include "scripting-api/Core/SpriteAtlasManager.h"

#include <atomic>

#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace BrumeEngine::Z2I
{
namespace
{
constinit sys::InternalCall<void(BrumeEngine::Object*)> s_Register{
    "BrumeEngine.Z2I.SpriteAtlasManager::Register(BrumeEngine.Z2I.SpriteAtlas)"};

sys::EventField& AtlasRequested()
{
    static sys::EventField* field = new sys::EventField();
    return *field;
}
sys::EventField& OnAtlasRegistered()
{
    static sys::EventField* field = new sys::EventField();
    return *field;
}
// Made once and kept until the process ends.
std::atomic<sys::Delegate*> g_RegisterCallback{nullptr};

void RaiseIfSet(sys::Object* exception)
{
    if (exception != nullptr)
        sys::Raise(exception);
}
} // namespace

void SpriteAtlasManager::add_atlasRequested(sys::Delegate* handler)
{
    AtlasRequested().Add(handler);
}
void SpriteAtlasManager::remove_atlasRequested(sys::Delegate* handler)
{
    AtlasRequested().Remove(handler);
}
void SpriteAtlasManager::add_onAtlasRegistered(sys::Delegate* handler)
{
    OnAtlasRegistered().Add(handler);
}
void SpriteAtlasManager::remove_onAtlasRegistered(sys::Delegate* handler)
{
    OnAtlasRegistered().Remove(handler);
}

sys::Delegate* SpriteAtlasManager::RegisterCallback()
{
    return g_RegisterCallback.load(std::memory_order_acquire);
}

bool SpriteAtlasManager::RequestAtlas(sys::String* tag)
{
    sys::Ref<sys::Delegate> listeners(AtlasRequested().Get());
    if (!listeners)
        return false;
    sys::Delegate* callback = RegisterCallback();
    if (callback == nullptr)
    {
        sys::Ref<sys::Delegate> made = sys::Delegate::Create(nullptr, StaticClass()->FindMethod("Register", 1));
        sys::Delegate* expected = nullptr;
        made->AddRef(); // the static's count
        if (g_RegisterCallback.compare_exchange_strong(expected, made.Get(), std::memory_order_acq_rel))
            callback = made.Get();
        else
        {
            made->Release();
            callback = expected;
        }
    }
    void* arguments[] = {tag, callback};
    sys::Object* exception = nullptr;
    listeners->Invoke(arguments, &exception);
    RaiseIfSet(exception);
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(BrumeEngine::Object* spriteAtlas)
{
    sys::Ref<sys::Delegate> listeners(OnAtlasRegistered().Get());
    if (!listeners)
        return;
    void* arguments[] = {spriteAtlas};
    sys::Object* exception = nullptr;
    listeners->Invoke(arguments, &exception);
    RaiseIfSet(exception);
}

void SpriteAtlasManager::Register(BrumeEngine::Object* spriteAtlas)
{
    s_Register(spriteAtlas);
}
} // namespace BrumeEngine::Z2I

using BrumeEngine::Z2I::SpriteAtlasManager;
BRUME_SCRIPT_CLASS_IMPL(SpriteAtlasManager, "BrumeEngine.CoreModule.dll", "BrumeEngine.Z2I",
                        [](sys::ClassBuilder<SpriteAtlasManager>& c) {
                            c.Flags(sys::kClassSealed | sys::kClassAbstract)
                                .Method("add_atlasRequested", &SpriteAtlasManager::add_atlasRequested)
                                .Method("remove_atlasRequested", &SpriteAtlasManager::remove_atlasRequested)
                                .Method("add_onAtlasRegistered", &SpriteAtlasManager::add_onAtlasRegistered)
                                .Method("remove_onAtlasRegistered", &SpriteAtlasManager::remove_onAtlasRegistered)
                                .Method("RequestAtlas", &SpriteAtlasManager::RequestAtlas)
                                .Method("PostRegisteredAtlas", &SpriteAtlasManager::PostRegisteredAtlas)
                                .Method("Register", &SpriteAtlasManager::Register);
                        })
