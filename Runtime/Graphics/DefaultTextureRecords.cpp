#include "Runtime/Graphics/DefaultTextureRecords.h"

namespace
{
TextureID g_DefaultTextures[kTextureDimensionCount];
ShaderTextureValue g_Records[kTextureDimensionCount];
ShaderTextureValue g_CommonRecord;
const ShaderTextureValue kEmptyRecord;

bool IsDimension(int dimension)
{
    return dimension >= 0 && dimension < kTextureDimensionCount;
}

void Store(ShaderTextureValue& record, TextureID texture, int textureDimension, int bindingValue, int flag)
{
    // Declared dimension 1 (any) accepts every texture: nothing to check.
    record.textureID = int32_t(texture.m_ID);
    record.dimension = textureDimension;
    record.vrUsage = bindingValue;
    record.multisampled = flag == 1 ? 1 : 0;
}
} // namespace

TextureID GetDefaultTextureID(int dimension)
{
    return IsDimension(dimension) ? g_DefaultTextures[dimension] : TextureID();
}

const ShaderTextureValue& GetDefaultTextureRecord(int dimension, bool common)
{
    if (common)
        return g_CommonRecord;
    return IsDimension(dimension) ? g_Records[dimension] : kEmptyRecord;
}

void SetDefaultTextureID(int dimension, TextureID texture)
{
    if (IsDimension(dimension))
        g_DefaultTextures[dimension] = texture;
}

void SetDefaultTextureRecord(int dimension, TextureID texture, int textureDimension, int bindingValue, int flag)
{
    if (IsDimension(dimension))
        Store(g_Records[dimension], texture, textureDimension, bindingValue, flag);
}

void SetCommonDefaultTextureRecord(TextureID texture, int textureDimension, int bindingValue, int flag)
{
    Store(g_CommonRecord, texture, textureDimension, bindingValue, flag);
}

void ResetDefaultTextures()
{
    for (int d = 0; d < kTextureDimensionCount; ++d)
    {
        g_DefaultTextures[d] = TextureID();
        g_Records[d] = ShaderTextureValue();
    }
}
