#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Graphics/LowerResBlitTexture.h"

namespace
{
ScreenManager* g_Installed = nullptr;
}

ScreenManager& GetScreenManager()
{
    static ScreenManager s_Manager;
    return g_Installed != nullptr ? *g_Installed : s_Manager;
}

void SetScreenManager(ScreenManager* manager)
{
    g_Installed = manager;
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    // By instance id: the object model may destroy it at shutdown.
    if (Object* o = Object::FindObjectByInstanceId(m_LowerResBlitTexture))
        return static_cast<LowerResBlitTexture*>(o);
    LowerResBlitTexture* texture = static_cast<LowerResBlitTexture*>(Object::Produce(
        TypeOf<LowerResBlitTexture>(), TypeOf<LowerResBlitTexture>(), 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->AfterLoad(kAfterLoadCreated);
    texture->SetHideFlags(61);
    m_LowerResBlitTexture = texture->GetInstanceID();
    return texture;
}
