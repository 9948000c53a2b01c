#include "PlatformDependent/iPhonePlayer/TextureObjects.h"

#include "Runtime/Graphics/Texture2D.h"

Texture2D* Texture2DNewObject(int afterLoadMode, MemLabelId label)
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(TypeOf<Texture2D>(), TypeOf<Texture2D>(), 0, label, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->AfterLoad(AfterLoadMode(afterLoadMode));
    return texture;
}
