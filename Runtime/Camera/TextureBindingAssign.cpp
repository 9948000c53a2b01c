#include "Runtime/Camera/TextureBindingAssign.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTextureValue.h"

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    return dimension >= 0 && dimension < 7 ? kNames[dimension] : "Invalid";
}

void AssignTextureBinding(ShaderTextureValue& record, TextureID texture, int dimension, int bindingValue, int flag,
                          int32_t propertyName)
{
    record.textureID = int32_t(texture.m_ID);
    record.dimension = dimension;
    if ((texture.m_ID != 0 || dimension != 0) && record.declaredDimension != 1 &&
        record.declaredDimension != dimension)
        LOG_ERROR("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                  GetTextureDimensionName(dimension), GetTextureDimensionName(record.declaredDimension),
                  ShaderPropertyName::GetName(propertyName));
    record.vrUsage = bindingValue;
    record.multisampled = flag == 1 ? 1 : 0;
}
