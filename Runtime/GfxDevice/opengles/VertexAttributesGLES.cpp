#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"

#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

void BindVertexAttributes(uint32_t channelMask, const ChannelInfoArray& channels,
                          const VertexStreamSource* streams, int streamCount, int baseVertex,
                          int defaultBufferVertexCount)
{
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    GLDispatch& api = device.Api();
    const uint32_t maximum = GraphicsCapsGLES::s_Current->maxVertexAttribs;
    uint32_t attribute = 0;
    uint32_t bound = 0;
    for (int channel = 0; channel < kShaderChannelCount && (channelMask >> channel) != 0; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = channels.channels[channel];
        const int dimension = info.dimension & 7;
        if (dimension != 0 && info.stream <= streamCount)
        {
            GfxBuffer* buffer = nullptr;
            uint32_t stride = 0;
            if (info.stream == streamCount)
            {
                if (defaultBufferVertexCount != 0)
                    buffer = device.GetDefaultVertexBuffer(0, defaultBufferVertexCount, stride);
            }
            else
            {
                buffer = streams[info.stream].buffer;
                stride = streams[info.stream].stride;
            }
            if (buffer != nullptr)
            {
                if (attribute < maximum)
                {
                    const BufferGLES* gles = static_cast<const BufferGLES*>(buffer);
                    const GLuint name = gles->store != nullptr ? gles->store->name : 0;
                    api.SetVertexAttrib(attribute, name, info.format, uint32_t(dimension), stride,
                                        uint64_t(info.offset) + uint64_t(baseVertex) * stride);
                    bound |= 1u << attribute;
                }
                else
                {
                    ConsolePrintf("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n",
                                  int(attribute), int(maximum));
                }
            }
        }
        ++attribute;
    }
    for (uint32_t unused = 1; unused < maximum; ++unused)
        if ((bound & (1u << unused)) == 0)
            api.DisableVertexAttrib(unused);
}
