// Render surfaces, render targets and render passes of the device base.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
bool FollowsDynamicResolution(const RenderSurfaceBase* s)
{
    return (s->flags & kSurfaceCreateFailed) == 0 && (s->flags & kSurfaceDynamicallyScalable) != 0 &&
           (s->colorSurface || (s->flags & kSurfaceNoDynamicScaleDepth) == 0);
}

RenderSurfaceHandle CreateSurface(GfxDevice& device, bool color, TextureID texture, int width, int height, int samples,
                                  int depth, int dimension, uint32_t format, uint32_t createFlags)
{
    RenderSurfaceHandle s = device.AllocRenderSurface(color);
    s->textureID = texture;
    s->width = width;
    s->height = height;
    s->depth = depth;
    s->samples = samples;
    s->flags = createFlags;
    s->dim = dimension;
    s->backBuffer = false;
    s->loadAction = kRenderBufferLoadDontCare;
    s->storeAction = (createFlags & kSurfaceNoStore) != 0 && GetGraphicsCaps().hasMemorylessSurfaces
                         ? kRenderBufferStoreDontCare
                         : kRenderBufferStoreStore;
    const bool ok = color ? device.CreateColorRenderSurfacePlatform(s, format)
                          : device.CreateDepthRenderSurfacePlatform(s, format);
    if (!ok)
        s->flags |= kSurfaceCreateFailed;
    // Registration with the dynamic-resolution manager waits for that manager.
    return s;
}
} // namespace

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                        int dimension, uint32_t format, uint32_t createFlags)
{
    return CreateSurface(*this, true, texture, width, height, samples, depth, dimension, format, createFlags);
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth,
                                                        int dimension, uint32_t depthFormat, uint32_t createFlags)
{
    return CreateSurface(*this, false, texture, width, height, samples, depth, dimension, depthFormat, createFlags);
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().SyncAsyncCommands();
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

RenderSurfaceHandle GfxDevice::AllocRenderSurface(bool colorSurface)
{
    const size_t size = GetRenderSurfaceSize(colorSurface);
    void* memory = BRUME_MALLOC_ALIGNED(kMemGfxDevice, size, 16);
    std::memset(memory, 0, size);
    RenderSurfaceHandle s = static_cast<RenderSurfaceHandle>(memory);
    s->samples = 1;
    s->colorSurface = colorSurface;
    return s;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceHandle surface)
{
    BRUME_FREE(kMemGfxDevice, surface);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceHandle destination, RenderSurfaceHandle source)
{
    std::memcpy(static_cast<void*>(destination), source, GetRenderSurfaceSize(source->colorSurface));
}

RenderSurfaceHandle GfxDevice::AliasRenderSurface(TextureID newTexture, RenderSurfaceHandle source)
{
    RenderSurfaceHandle s = AllocRenderSurface(source->colorSurface);
    CopyRenderSurfaceDesc(s, source);
    const TextureID previous = s->textureID;
    s->textureID = newTexture;
    AliasRenderSurfacePlatform(s, previous);
    (void)FollowsDynamicResolution; // registration waits for the dynamic-resolution manager
    return s;
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height, uint32_t format, int dimension) const
{
    (void)format, (void)dimension;
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    return width <= limit && height <= limit;
}

int GfxDevice::GetActiveRenderSurfaces(RenderSurfaceHandle* outColors, RenderSurfaceHandle* outDepth) const
{
    const int count = GetActiveRenderTargetCount();
    for (int i = 0; i < count; ++i)
        outColors[i] = GetActiveRenderColorSurface(i);
    *outDepth = GetActiveRenderDepthSurface();
    return count;
}

int GfxDevice::GetCurrentTargetWidth() const
{
    RenderSurfaceHandle s = GetActiveRenderColorSurface(0);
    return s != nullptr ? s->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    RenderSurfaceHandle s = GetActiveRenderColorSurface(0);
    return s != nullptr ? s->height : 0;
}

bool GfxDevice::IsRenderingToBackBuffer() const
{
    RenderSurfaceHandle s = GetActiveRenderColorSurface(0);
    return s != nullptr && s->backBuffer;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (color != nullptr && m_BackBufferColor != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        m_BackBufferColor->backBuffer = true;
    }
    if (depth != nullptr && m_BackBufferDepth != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = true;
    }
}

// ---------------------------------------------------------------- render targets

void GfxDevice::SetRenderTargetsChecked(const GfxRenderTargetSetup& setup)
{
    // The count indexes an array of 8 slots.
    if (setup.colorCount < 0 || setup.colorCount > kMaxSupportedRenderTargets)
    {
        LOG_ERROR("SetRenderTargets: Invalid color surface count %d", setup.colorCount);
        return;
    }
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            LOG_ERROR("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        LOG_ERROR("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    m_ActiveCubeFace = setup.cubemapFace;
    m_ActiveMipLevel = setup.mipLevel;
    m_ActiveDepthSlice = setup.depthSlice;
    m_StateDirty = true;
    SetRenderTargets(setup);
}

// ---------------------------------------------------------------- render passes

bool ValidateRenderPass(const GfxRenderPassDesc& desc)
{
    if (desc.attachments.empty())
    {
        LOG_ERROR("BeginRenderPass: No attachments specified");
        return false;
    }
    if (desc.subPasses.empty())
    {
        LOG_ERROR("BeginRenderPass: No subpasses specified");
        return false;
    }
    int refWidth = 0, refHeight = 0, refSamples = 0;
    for (size_t i = 0; i < desc.attachments.size(); ++i)
    {
        const RenderSurfaceBase* s = desc.attachments[i].surface;
        if (s == nullptr)
        {
            LOG_ERROR("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        if (i == 0 || refWidth == 0 || refHeight == 0)
        {
            refWidth = s->width;
            refHeight = s->height;
            refSamples = s->samples;
            continue;
        }
        if (s->width == 0 || s->height == 0)
            continue;
        if (s->width != refWidth || s->height != refHeight)
        {
            LOG_ERROR("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d",
                      refWidth, refHeight, s->width, s->height, int(i));
            return false;
        }
        if (s->samples != refSamples)
        {
            LOG_ERROR("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    const int attachmentCount = int(desc.attachments.size());
    if (desc.depthAttachmentIndex != -1)
    {
        // An index outside the attachments would be read past the array.
        if (desc.depthAttachmentIndex < 0 || desc.depthAttachmentIndex >= attachmentCount)
        {
            LOG_ERROR("BeginRenderPass: Depth attachment index %d out of range", desc.depthAttachmentIndex);
            return false;
        }
        if (desc.attachments[desc.depthAttachmentIndex].surface->colorSurface)
        {
            LOG_ERROR("BeginRenderPass: Cannot use color surface as depth attachment");
            return false;
        }
    }
    for (const GfxSubPass& sub : desc.subPasses)
    {
        if (int(sub.colors.size()) > kMaxSupportedRenderTargets || sub.inputs.size() > 8)
        {
            LOG_ERROR("BeginRenderPass: Too many attachments in a subpass");
            return false;
        }
        for (int32_t index : sub.inputs)
        {
            if (index < 0 || index >= attachmentCount)
            {
                LOG_ERROR("BeginRenderPass: Input attachment index %d out of range", index);
                return false;
            }
        }
        for (int32_t index : sub.colors)
        {
            if (index < 0 || index >= attachmentCount)
            {
                LOG_ERROR("BeginRenderPass: Color attachment index %d out of range", index);
                return false;
            }
            if (!desc.attachments[index].surface->colorSurface)
            {
                LOG_ERROR("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
    }
    return true;
}

void GfxDevice::BeginRenderPassChecked(const GfxRenderPassDesc& desc)
{
    if (!ValidateRenderPass(desc))
        return;
    GfxRenderPassDesc& copy = *m_Private->renderPass;
    copy.attachments = desc.attachments;
    copy.subPasses.clear();
    for (const GfxSubPass& sub : desc.subPasses)
        copy.subPasses.push_back(sub);
    copy.depthAttachmentIndex = desc.depthAttachmentIndex;
    m_CurrentSubPass = 0;
    BeginRenderPass(copy);
}

void GfxDevice::NextSubPassChecked()
{
    if (m_CurrentSubPass == -1)
    {
        LOG_ERROR("NextSubPass: Not inside a renderpass");
        return;
    }
    if (m_CurrentSubPass + 1 >= int(m_Private->renderPass->subPasses.size()))
    {
        LOG_ERROR("NextSubPass: Already at the last subpass");
        return;
    }
    ++m_CurrentSubPass;
    NextSubPass();
}

void GfxDevice::EndRenderPassChecked(int argument)
{
    if (m_CurrentSubPass == -1)
    {
        LOG_ERROR("EndRenderPass: Not inside a renderpass");
        return;
    }
    EndRenderPass(argument);
    m_CurrentSubPass = -1;
}

namespace
{
struct AttachmentUse
{
    int firstUse = 0x7FFFFFF;
    int lastUse = 0;
    bool input = false;
};

void ComputeSubPassAttachmentActions(const GfxRenderPassAttachment& a, const AttachmentUse& use, int subPass,
                                     uint32_t& outLoad, uint32_t& outStore)
{
    switch (a.loadAction)
    {
    case kRenderBufferLoadClear: outLoad = subPass == use.firstUse ? kRenderBufferLoadClear : kRenderBufferLoadLoad; break;
    case kRenderBufferLoadDontCare:
        outLoad = subPass == use.firstUse ? kRenderBufferLoadDontCare : kRenderBufferLoadLoad;
        break;
    default: outLoad = kRenderBufferLoadLoad; break;
    }
    switch (a.storeAction)
    {
    case kRenderBufferStoreResolve:
    case kRenderBufferStoreStoreAndResolve: outStore = kRenderBufferStoreStore; break;
    case kRenderBufferStoreDontCare:
        outStore = subPass == use.lastUse && !use.input ? kRenderBufferStoreDontCare : kRenderBufferStoreStore;
        break;
    default: outStore = kRenderBufferStoreStore; break;
    }
}
} // namespace

void GfxDevice::BeginRenderPass(const GfxRenderPassDesc& desc)
{
    const int subPassCount = int(desc.subPasses.size());
    dynamic_array<AttachmentUse> uses(kMemTempAlloc);
    uses.resize_initialized(desc.attachments.size(), AttachmentUse());
    if (desc.depthAttachmentIndex >= 0)
    {
        uses[desc.depthAttachmentIndex].firstUse = 0;
        uses[desc.depthAttachmentIndex].lastUse = subPassCount - 1;
    }
    for (int i = 0; i < subPassCount; ++i)
    {
        for (int32_t index : desc.subPasses[i].inputs)
            uses[index].input = true;
        for (int32_t index : desc.subPasses[i].colors)
        {
            uses[index].firstUse = std::min(uses[index].firstUse, i);
            uses[index].lastUse = std::max(uses[index].lastUse, i);
        }
    }
    dynamic_array<SubPassActions>& actions = m_Private->subPassActions;
    actions.resize_initialized(size_t(subPassCount));
    for (int i = 0; i < subPassCount; ++i)
    {
        const GfxSubPass& sub = desc.subPasses[i];
        SubPassActions& out = actions[i];
        out.colorLoad.resize_uninitialized(sub.colors.size());
        out.colorStore.resize_uninitialized(sub.colors.size());
        for (size_t c = 0; c < sub.colors.size(); ++c)
            ComputeSubPassAttachmentActions(desc.attachments[sub.colors[c]], uses[sub.colors[c]], i, out.colorLoad[c],
                                            out.colorStore[c]);
        if (desc.depthAttachmentIndex >= 0)
            ComputeSubPassAttachmentActions(desc.attachments[desc.depthAttachmentIndex],
                                            uses[desc.depthAttachmentIndex], i, out.depthLoad, out.depthStore);
    }
    NextSubPass();
}

void GfxDevice::NextSubPass()
{
    const GfxRenderPassDesc& desc = *m_Private->renderPass;
    const int s = m_CurrentSubPass;
    const GfxSubPass& sub = desc.subPasses[s];
    const SubPassActions& actions = m_Private->subPassActions[s];
    GfxRenderTargetSetup setup;
    setup.colorCount = int(sub.colors.size());
    bool clearColor = false, clearDepth = false;
    ColorRGBAf color(0, 0, 0, 0);
    float depth = 1.0f;
    uint32_t stencil = 0;
    for (size_t c = 0; c < sub.colors.size(); ++c)
    {
        const GfxRenderPassAttachment& a = desc.attachments[sub.colors[c]];
        setup.color[c] = a.surface;
        setup.colorLoadAction[c] = uint8_t(actions.colorLoad[c]);
        setup.colorStoreAction[c] = uint8_t(actions.colorStore[c]);
        if (actions.colorLoad[c] == kRenderBufferLoadClear)
        {
            clearColor = true;
            color = ColorRGBAf(a.clearColor[0], a.clearColor[1], a.clearColor[2], a.clearColor[3]);
        }
    }
    if (!sub.colors.empty())
    {
        const GfxRenderPassAttachment& first = desc.attachments[sub.colors[0]];
        setup.mipLevel = first.MipLevel();
        setup.cubemapFace = first.CubemapFace();
        setup.depthSlice = first.DepthSlice();
    }
    setup.flags = kFlagRenderPassEmulation;
    if (desc.depthAttachmentIndex >= 0)
    {
        const GfxRenderPassAttachment& d = desc.attachments[desc.depthAttachmentIndex];
        if (sub.readOnlyDepth)
            setup.flags |= kFlagReadOnlyDepth;
        setup.depth = d.surface;
        setup.depthLoadAction = uint8_t(actions.depthLoad);
        setup.depthStoreAction = uint8_t(actions.depthStore);
        if (actions.depthLoad == kRenderBufferLoadClear)
        {
            clearDepth = true;
            depth = d.clearColor[0];
            std::memcpy(&stencil, &d.clearColor[1], sizeof(stencil));
        }
    }
    SetRenderTargetsChecked(setup);
    if (clearColor || clearDepth)
        Clear((clearColor ? kClearColor : 0u) | (clearDepth ? kClearDepth | kClearStencil : 0u), color, depth, stencil);
    for (size_t k = 0; k < sub.inputs.size() && k < 8; ++k)
        SetGlobalShaderTexture(m_FrameBufferInputNames[k], desc.attachments[sub.inputs[k]].surface->textureID);
}

void GfxDevice::EndRenderPass(int argument)
{
    (void)argument;
    for (const GfxRenderPassAttachment& a : m_Private->renderPass->attachments)
    {
        if (a.storeAction != kRenderBufferStoreResolve && a.storeAction != kRenderBufferStoreStoreAndResolve)
            continue;
        if (a.surface == nullptr || a.surface->resolveSurface == nullptr)
        {
            LOG_ERROR("Error: Attempting to resolve render surface with no resolve target specified.");
            continue;
        }
        if (a.surface->samples <= 1)
        {
            LOG_ERROR("Error: Attempting to resolve a render surface that isn't antialiased.");
            continue;
        }
        if (a.surface->colorSurface)
            ResolveColorSurface(a.surface, a.surface->resolveSurface);
        else
            ResolveDepthIntoTexture(a.surface, a.surface->resolveSurface);
    }
}

uint32_t GfxDevice::GetSubPassColorLoadAction(int subPass, int color) const
{
    return m_Private->subPassActions[subPass].colorLoad[color];
}
uint32_t GfxDevice::GetSubPassColorStoreAction(int subPass, int color) const
{
    return m_Private->subPassActions[subPass].colorStore[color];
}
uint32_t GfxDevice::GetSubPassDepthLoadAction(int subPass) const
{
    return m_Private->subPassActions[subPass].depthLoad;
}
uint32_t GfxDevice::GetSubPassDepthStoreAction(int subPass) const
{
    return m_Private->subPassActions[subPass].depthStore;
}
