#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Graphics/GenericDynamicVBO.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Classes/RenderingAPI.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTextureGLES.h"
#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLContextTable.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/opengles/EAGLContext.h"

// ---- state descriptions compare by value
template <> bool DescriptionLess<GfxDepthState>::operator()(const GfxDepthState& a, const GfxDepthState& b) const
{
    return std::tie(a.depthWrite, a.depthFunc) < std::tie(b.depthWrite, b.depthFunc);
}
template <>
bool DescriptionLess<GfxStencilState>::operator()(const GfxStencilState& a, const GfxStencilState& b) const
{
    return std::tie(a.stencilEnable, a.readMask, a.writeMask, a.stencilFuncFront, a.stencilPassOpFront,
                    a.stencilFailOpFront, a.stencilZFailOpFront, a.stencilFuncBack, a.stencilPassOpBack,
                    a.stencilFailOpBack, a.stencilZFailOpBack) <
           std::tie(b.stencilEnable, b.readMask, b.writeMask, b.stencilFuncFront, b.stencilPassOpFront,
                    b.stencilFailOpFront, b.stencilZFailOpFront, b.stencilFuncBack, b.stencilPassOpBack,
                    b.stencilFailOpBack, b.stencilZFailOpBack);
}
template <> bool DescriptionLess<BlendStateGLES>::operator()(const BlendStateGLES& a, const BlendStateGLES& b) const
{
    return memcmp(&a, &b, sizeof(BlendStateGLES)) < 0; // bytes only, no padding
}
template <>
bool DescriptionLess<GfxRasterState>::operator()(const GfxRasterState& a, const GfxRasterState& b) const
{
    return std::tie(a.cullMode, a.depthBias, a.slopeScaledDepthBias, a.depthClip) <
           std::tie(b.cullMode, b.depthBias, b.slopeScaledDepthBias, b.depthClip);
}

namespace
{
constexpr GLenum kGL_DEPTH_CLAMP = 0x864F;

BlendStateGLES FromEngineBlend(const GfxBlendState& state)
{
    BlendStateGLES out = {};
    for (BlendTargetGLES& target : out.targets)
        target = {state.renderTargetWriteMask, state.srcBlend,     state.dstBlend,   state.srcBlendAlpha,
                  state.dstBlendAlpha,         state.blendOp,      state.blendOpAlpha};
    out.perTargetBlending = 0;
    out.alphaToCoverage = state.alphaToMask ? 1 : 0;
    return out;
}

StencilStateGLES FromEngineStencil(const GfxStencilState& s)
{
    return {uint8_t(s.stencilEnable), s.readMask,         s.writeMask,         0,
            s.stencilFuncFront,       s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront,
            s.stencilFuncBack,        s.stencilPassOpBack,  s.stencilFailOpBack,  s.stencilZFailOpBack};
}

} // namespace

uint32_t ContextLevelForRenderer(int renderer, int shellAPI)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20: return kGLContextLevelES20;
    case kGfxRendererOpenGLES3x: return shellAPI >= 2 && shellAPI <= 5 ? uint32_t(shellAPI - 1) : kGLContextLevelES31AEP;
    case kGfxRendererOpenGLCore: return kGLContextLevelGL45;
    default: return kGLContextLevelNone;
    }
}

GfxDevice* CreateGfxDeviceGLES(int renderer)
{
    const uint32_t level = ContextLevelForRenderer(renderer, GetShellRenderingAPI());
    GfxDeviceGLES* device = BRUME_NEW_ALIGNED(GfxDeviceGLES, kMemGfxDevice, 16)(kMemGfxDevice);
    if (!device->Init(level))
    {
        BRUME_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

namespace
{
GfxDeviceGLES* g_CurrentDeviceGLES = nullptr;
}

GfxDeviceGLES& GfxDeviceGLES::Current()
{
    return *g_CurrentDeviceGLES;
}

GfxDeviceGLES* GfxDeviceGLES::CurrentIfAny()
{
    return g_CurrentDeviceGLES;
}

void GfxDeviceGLES::ResyncWithPlatformContext()
{
    void* const previous = api.GetCurrentContext();
    SetCurrentContext(GLContextTable::kMainContext);
    // Framebuffers belong to one context: those of another are unknown here.
    if (api.GetCurrentContext() != previous)
        Framebuffers().ResetCache();
    InvalidateState();
}

GfxDeviceGLES::GfxDeviceGLES(MemLabelId label) : GfxThreadableDevice(label), pendingMipmapTextures(kMemGfxDevice)
{
}

bool GfxDeviceGLES::Init(uint32_t level)
{
    // The platform must give a context: every step below issues GL calls.
    if (!InitializeGLESDisplay(level == kGLContextLevelES20 ? kEAGLRenderingAPIOpenGLES2 : kEAGLRenderingAPIOpenGLES3) ||
        EAGLContext::CurrentContext() == nullptr)
        return false;
    if (level == kGLContextLevelES20)
        m_Renderer = kGfxRendererOpenGLES20;
    else if (IsGLESLevel(level))
        m_Renderer = kGfxRendererOpenGLES3x;
    else if (IsGLDesktopLevel(level))
        m_Renderer = kGfxRendererOpenGLCore;
    g_CurrentDeviceGLES = this;
    contexts = BRUME_NEW(GLContextTable, kMemGfxDevice)(api, *this);
    m_VertexDeclarations = BRUME_NEW(VertexDeclarationCacheGLES, kMemGfxDevice)(false);
    api.Init(level);
    state.api = &api;
    SetCurrentContext(GLContextTable::kMainContext);
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    api.InsertDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    ConsolePrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                  IsGLESLevel(caps.level) ? " ES " : " ", int(caps.glMajorVersion), int(caps.glMinorVersion),
                  GetContextLevelName(caps.level), int(reinterpret_cast<intptr_t>(api.GetCurrentContext())));
    InitDeviceStateGLES();
    // Stereo draws and per-eye constants go through this device from now on.
    m_Stereo.Init(this, this);
    InvalidateState();
    m_Initialized = true;
    m_GlobalDepthBias = 0;
    m_GlobalSlopeDepthBias = 0;
    m_InvertCulling = false;
    m_StateDirty = true;
    CreateDefaultVertexBuffers();
    GetGlobalCallbacks().graphicsDeviceEvent.Invoke(0);
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (!m_Initialized)
    {
        BRUME_DELETE(contexts, kMemGfxDevice);
        BRUME_DELETE(m_VertexDeclarations, kMemGfxDevice);
        return;
    }
    MakeMainDisplayContextCurrent();
    GetGlobalCallbacks().graphicsDeviceEvent.Invoke(1);
    ReleaseSkinningPrograms(api);
    ReleaseAtomicCounters();
    ReleaseComputeConstantBuffers(true);
    ReleaseDeviceBuffers();
    state.constantBufferSet.Clear();
    DeleteDynamicVBO();
    DestroyBufferManager();
    BRUME_DELETE(m_VertexDeclarations, kMemGfxDevice);
    m_VertexDeclarations = nullptr;
    if (CurrentCapsGLES().hasSamplerObjects)
        for (GLuint& sampler : state.samplers)
            if (sampler != 0)
                api.DeleteSampler(sampler);
    BRUME_DELETE(contexts, kMemGfxDevice);
    contexts = nullptr;
    blitHelper.Release();
    if (g_CurrentDeviceGLES == this)
        g_CurrentDeviceGLES = nullptr;
}

void GfxDeviceGLES::NotAvailableYet(const char* operation) const
{
    // Drawing, uploads, readback and programs come with the second part of
    // this device; say so once per operation.
    const uint64_t bit = uint64_t(1) << (std::hash<const char*>()(operation) % 64);
    if (m_NotAvailableLogged & bit)
        return;
    m_NotAvailableLogged |= bit;
    LOG_WARNING("OpenGL ES: %s is not available yet", operation);
}

// ---- contexts and frames

void GfxDeviceGLES::SetCurrentContext(void* handle)
{
    GLContextState& context = contexts->MakeCurrent(handle);
    ResetTextureUnitsGLES();
    ApplySRGBWrite();
    GeneratePendingMipmaps();
    context.framebuffers.PurgeDestroyed();
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    context.framebuffers.SetupDefault(color, depth);
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
}

FramebufferManagerGLES& GfxDeviceGLES::Framebuffers()
{
    return contexts->Current()->framebuffers;
}

void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    state.builtinsDirty = true;
    ResetTextureUnitsGLES();
    api.glFrontFace(state.frontFaceFlip == m_InvertCulling ? GL_CW : GL_CCW);
    ApplySRGBWrite();
    if (contexts != nullptr && contexts->Current() != nullptr)
        Framebuffers().ResetBookkeeping();
}

void GfxDeviceGLES::BeginPluginEvent()
{
    Framebuffers().PerformLoadActions(false);
    CheckGLError(api, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 338);
}

void GfxDeviceGLES::EndPluginEvent()
{
    CheckGLError(api, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 343);
    InvalidateState();
}

int GfxDeviceGLES::GetBackendLevel() const
{
    return int(CurrentCapsGLES().level);
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_StateDirty = true;
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.ActivateSetup(framebuffers.DefaultSetup());
    framebuffers.SetLoadActionsDontCare();
}

void GfxDeviceGLES::EndFrame()
{
    Framebuffers().DiscardAtFrameEnd(true);
    GetBufferManager().NextFrame();
    ClearTextureUploadFlush();
    m_InsideFrame = false;
    m_StateDirty = true;
}

void GfxDeviceGLES::PresentFrame()
{
    const GfxFrameStats& stats = GetFrameStats();
    ReportFrameStats({stats.batches, stats.drawCalls, stats.triangles, stats.vertices, m_RenderTargetChanges, 0});
}

bool GfxDeviceGLES::IsValidState()
{
    return IsGLESDisplayValid();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    if (!HandleInvalidGLESDisplay(lost))
        return false;
    if (lost)
    {
        ReleaseAtomicCounters();
        ReleaseComputeConstantBuffers(false);
        ReleaseSkinningPrograms(api);
        ReleaseDeviceBuffers();
        DeleteDynamicVBO();
        // Last: the buffers above hand their stores back to the pool, whose
        // names belonged to the lost context and must not be handed out again.
        GetBufferManager().ReleaseAll();
        ReloadDeviceResources(7);
        contexts->ReleaseAll();
        // The device draws on with the main context's fresh state.
        SetCurrentContext(GLContextTable::kMainContext);
        InvalidateState();
    }
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FinishRendering()
{
    api.glFinish();
}

void GfxDeviceGLES::FlushCommands()
{
    api.glFlush();
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    MakeMainDisplayContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (GetCurrentGLESContext() != nullptr)
        api.glFlush();
    ClearCurrentContext();
}

// ---- device state set-up

void GfxDeviceGLES::InitDeviceStateGLES()
{
    GfxDepthState noDepth;
    noDepth.depthWrite = false;
    noDepth.depthFunc = 0;
    state.defaultDepthState = InternDepthState(noDepth);

    BlendStateGLES noColor = {};
    for (BlendTargetGLES& target : noColor.targets)
        target = {0, 1, 0, 1, 0, 0, 0};
    state.noColorBlendState = InternBlendState(noColor);
    ResetDefaultStatesGLES();
    memset(state.samplers, 0, sizeof(state.samplers));
}

void GfxDeviceGLES::ResetDefaultStatesGLES()
{
    const GLContextObject defaultFramebuffer =
        contexts != nullptr && contexts->Current() != nullptr
            ? GLContextObject{0, api.GetCurrentContext()}
            : GLContextObject{0, GLDispatch::kNoContext};
    api.ResetState(defaultFramebuffer, contexts != nullptr ? contexts->GetVertexArray() : GLContextObject{});
    state.depthState = state.defaultDepthState;
    state.blendState = InternBlendState(FromEngineBlend(GfxBlendState()));
    state.stencilState = InternStencilState(GfxStencilState());
    state.rasterState = InternRasterState(GfxRasterState());
    state.scissorEnabled = false;
}

void GfxDeviceGLES::ResetTextureUnitsGLES()
{
    for (TextureUnitGLES& unit : state.units)
        unit = TextureUnitGLES();
    state.unitsUsed = 0;
    state.activeUnit = -1;
    state.stencilRef = -1;
    state.frontFaceFlip = false;
    state.srgbWrite = -1;
    state.targetNotSRGB = -1;
    ResetDefaultStatesGLES();
}

void GfxDeviceGLES::ApplySRGBWrite()
{
    // The framebuffer-sRGB switch is never used on this device: sRGB targets
    // always convert.
    if (!GetGraphicsCaps().hasSRGB || !CurrentCapsGLES().hasFramebufferSRGBSwitch)
        return;
    const int wanted = state.srgbWriteRequested && state.targetNotSRGB < 1 ? 1 : 0;
    if (wanted == state.srgbWrite)
        return;
    if (wanted)
        api.Enable(kGLFramebufferSRGB);
    else
        api.Disable(kGLFramebufferSRGB);
    state.srgbWrite = wanted;
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    state.srgbWriteRequested = enable;
    ApplySRGBWrite();
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return GetGraphicsCaps().hasSRGB && CurrentCapsGLES().hasFramebufferSRGBSwitch ? state.srgbWriteRequested : false;
}

// ---- render state objects

const BlendStateObjectGLES* GfxDeviceGLES::InternBlendState(const BlendStateGLES& description)
{
    auto found = state.blendStates.find(description);
    if (found == state.blendStates.end())
    {
        BlendStateObjectGLES object;
        object.sourceState = GfxBlendState();
        const BlendTargetGLES& t = description.targets[0];
        object.sourceState.renderTargetWriteMask = t.writeMask;
        object.sourceState.srcBlend = t.srcColor;
        object.sourceState.dstBlend = t.dstColor;
        object.sourceState.srcBlendAlpha = t.srcAlpha;
        object.sourceState.dstBlendAlpha = t.dstAlpha;
        object.sourceState.blendOp = t.colorOp;
        object.sourceState.blendOpAlpha = t.alphaOp;
        object.sourceState.alphaToMask = description.alphaToCoverage != 0;
        TranslateBlendStateGLES(object.gl, description);
        found = state.blendStates.emplace(description, object).first;
    }
    return &found->second;
}

const DepthStateGLES* GfxDeviceGLES::InternDepthState(const GfxDepthState& description)
{
    auto found = state.depthStates.find(description);
    if (found == state.depthStates.end())
    {
        DepthStateGLES object;
        object.sourceState = description;
        // Comparison 0 (disabled) keeps the test on with ALWAYS.
        object.glFunction = description.depthFunc == 0 ? GL_ALWAYS : GetGLCompareFunction(description.depthFunc);
        found = state.depthStates.emplace(description, object).first;
    }
    return &found->second;
}

const StencilStateObjectGLES* GfxDeviceGLES::InternStencilState(const GfxStencilState& description)
{
    auto found = state.stencilStates.find(description);
    if (found == state.stencilStates.end())
    {
        StencilStateObjectGLES object;
        object.sourceState = description;
        TranslateDepthStencilStateGLES(object.gl, FromEngineStencil(description));
        found = state.stencilStates.emplace(description, object).first;
    }
    return &found->second;
}

const RasterStateGLES* GfxDeviceGLES::InternRasterState(const GfxRasterState& description)
{
    auto found = state.rasterStates.find(description);
    if (found == state.rasterStates.end())
    {
        RasterStateGLES object;
        object.sourceState = description;
        found = state.rasterStates.emplace(description, object).first;
    }
    return &found->second;
}

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& description)
{
    return const_cast<BlendStateObjectGLES*>(InternBlendState(FromEngineBlend(description)));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& description)
{
    return const_cast<DepthStateGLES*>(InternDepthState(description));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& description)
{
    return const_cast<StencilStateObjectGLES*>(InternStencilState(description));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& description)
{
    return const_cast<RasterStateGLES*>(InternRasterState(description));
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* handle)
{
    const BlendStateObjectGLES* blend = static_cast<const BlendStateObjectGLES*>(handle);
    const GfxRenderTargetSetup& setup = Framebuffers().CurrentSetup();
    if (IsDummySurface(setup.color[0]) && setup.colorCount > 0)
    {
        BlendStateGLES masked = blend->gl.source;
        for (BlendTargetGLES& target : masked.targets)
            target.writeMask = 0;
        blend = InternBlendState(masked);
    }
    else if (blend->gl.source.targets[0].writeMask == 0)
    {
        blend = state.noColorBlendState;
    }
    ApplyBlendState(blend, std::max(1, int(setup.colorCount)));
}

void GfxDeviceGLES::ApplyBlendState(const BlendStateObjectGLES* blend, int colorCount)
{
    if (blend == state.blendState)
        return;
    const BlendStateObjectGLES* old = state.blendState;
    state.blendState = blend;
    const TranslatedBlendStateGLES& n = blend->gl;
    const TranslatedBlendStateGLES& o = old->gl;
    const GraphicsCaps& engine = GetGraphicsCaps();
    auto setEquation = [&](int i, const TranslatedBlendStateGLES::Target& t, bool indexed) {
        if (t.opKinds & 2)
        {
            if (engine.hasBlendAdvanced)
                indexed ? api.glBlendEquationi(GLuint(i), t.colorOp) : api.glBlendEquation(t.colorOp);
            return;
        }
        if ((t.opKinds & 1) && !engine.hasBlendMinMax)
            return;
        if (indexed)
            api.glBlendEquationSeparatei(GLuint(i), t.colorOp, t.alphaOp);
        else
            api.glBlendEquationSeparate(t.colorOp, t.alphaOp);
    };
    auto mask = [](uint8_t m, int bit) { return GLboolean((m >> bit) & 1); };
    const bool perTargetChanged = n.source.perTargetBlending != o.source.perTargetBlending;
    if (n.blendEnable)
    {
        if (!o.blendEnable)
            api.Enable(kGLBlend);
        const bool perTarget = n.source.perTargetBlending != 0;
        const int count = perTarget ? colorCount : 1;
        for (int i = 0; i < count; ++i)
        {
            const TranslatedBlendStateGLES::Target& t = n.targets[i];
            const TranslatedBlendStateGLES::Target& ot = o.targets[i];
            const uint8_t m = n.source.targets[i].writeMask;
            if (perTargetChanged || m != o.source.targets[i].writeMask)
            {
                if (perTarget)
                    api.glColorMaski(GLuint(i), mask(m, 3), mask(m, 2), mask(m, 1), mask(m, 0));
                else
                    api.glColorMask(mask(m, 3), mask(m, 2), mask(m, 1), mask(m, 0));
            }
            if (perTargetChanged || !o.blendEnable || t.srcColor != ot.srcColor || t.dstColor != ot.dstColor ||
                t.srcAlpha != ot.srcAlpha || t.dstAlpha != ot.dstAlpha)
            {
                if (perTarget)
                    api.glBlendFuncSeparatei(GLuint(i), t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha);
                else
                    api.glBlendFuncSeparate(t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha);
            }
            if (perTargetChanged || !o.blendEnable || t.colorOp != ot.colorOp || t.alphaOp != ot.alphaOp)
                setEquation(i, t, perTarget);
        }
    }
    else
    {
        if (o.blendEnable)
            api.Disable(kGLBlend);
        const uint8_t m = n.source.targets[0].writeMask;
        if (perTargetChanged || m != o.source.targets[0].writeMask)
            api.glColorMask(mask(m, 3), mask(m, 2), mask(m, 1), mask(m, 0));
    }
    if (n.source.alphaToCoverage)
        api.Enable(kGLSampleAlphaToCoverage);
    else
        api.Disable(kGLSampleAlphaToCoverage);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* handle)
{
    const DepthStateGLES* depth = static_cast<const DepthStateGLES*>(handle);
    const GfxRenderTargetSetup& setup = Framebuffers().CurrentSetup();
    if (setup.depth != nullptr && IsDummySurface(setup.depth))
        depth = state.defaultDepthState;
    ApplyDepthState(depth);
}

void GfxDeviceGLES::ApplyDepthState(const DepthStateGLES* depth)
{
    if (depth == state.depthState)
        return;
    const DepthStateGLES* old = state.depthState;
    state.depthState = depth;
    if (old == nullptr || depth->glFunction != old->glFunction)
        api.glDepthFunc(depth->glFunction);
    if (old == nullptr || depth->sourceState.depthWrite != old->sourceState.depthWrite)
        api.glDepthMask(depth->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* handle, int stencilRef)
{
    const StencilStateObjectGLES* stencil = static_cast<const StencilStateObjectGLES*>(handle);
    if (stencil == state.stencilState && stencilRef == state.stencilRef)
        return;
    state.stencilState = stencil;
    api.SetStencilState(&stencil->gl, stencilRef);
    state.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* handle)
{
    ApplyRasterState(handle != nullptr ? static_cast<const RasterStateGLES*>(handle) : state.rasterState);
}

void GfxDeviceGLES::ApplyRasterState(const RasterStateGLES* raster)
{
    if (m_GlobalDepthBias != 0 || m_GlobalSlopeDepthBias != 0)
    {
        GfxRasterState biased = raster->sourceState;
        biased.depthBias = float(int(m_GlobalDepthBias + raster->sourceState.depthBias));
        biased.slopeScaledDepthBias = m_GlobalSlopeDepthBias + raster->sourceState.slopeScaledDepthBias;
        raster = InternRasterState(biased);
    }
    if (m_ForcedCullMode != -1)
    {
        GfxRasterState forced = raster->sourceState;
        forced.cullMode = m_ForcedCullMode;
        raster = InternRasterState(forced);
    }
    if (raster == state.rasterState)
        return;
    const GfxRasterState& n = raster->sourceState;
    const GfxRasterState* o = state.rasterState != nullptr ? &state.rasterState->sourceState : nullptr;
    state.rasterState = raster;
    if (o == nullptr || n.cullMode != o->cullMode)
        api.SetCullMode(uint32_t(n.cullMode));
    if (CurrentCapsGLES().hasDepthClamp && (o == nullptr || n.depthClip != o->depthClip))
    {
        if (n.depthClip)
            api.glDisable(kGL_DEPTH_CLAMP);
        else
            api.glEnable(kGL_DEPTH_CLAMP);
    }
    if (o == nullptr || n.slopeScaledDepthBias != o->slopeScaledDepthBias || n.depthBias != o->depthBias)
    {
        api.glPolygonOffset(n.slopeScaledDepthBias, n.depthBias);
        if (n.slopeScaledDepthBias == 0 && n.depthBias == 0)
            api.Disable(kGLPolygonOffsetFill);
        else
            api.Enable(kGLPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    m_StateDirty = true;
    ApplyRasterState(state.rasterState);
}

void GfxDeviceGLES::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateDirty = true;
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
}

void GfxDeviceGLES::SetWireframe(bool wire)
{
    api.SetWireframe(wire);
    m_Wireframe = wire && CurrentCapsGLES().hasPolygonMode;
}

bool GfxDeviceGLES::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceGLES::SetInvertCulling(bool invert)
{
    if (invert == m_InvertCulling)
        return;
    m_InvertCulling = invert;
    m_StateDirty = true;
    api.glFrontFace(state.frontFaceFlip == m_InvertCulling ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetFrontFaceFlip(bool flip)
{
    if (flip == state.frontFaceFlip)
        return;
    state.frontFaceFlip = flip;
    api.glFrontFace(state.frontFaceFlip == m_InvertCulling ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetBackfaceMode(bool backface)
{
    SetInvertCulling(backface);
}

// ---- viewport and scissor

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    state.viewport = rect;
    if (m_SinglePassStereoMode != 1)
        Framebuffers().SetViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() const
{
    return state.viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    if (!state.scissorEnabled)
    {
        api.Enable(kGLScissorTest);
        state.scissorEnabled = true;
    }
    state.scissorRect = rect;
    Framebuffers().SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!state.scissorEnabled)
        return;
    api.Disable(kGLScissorTest);
    state.scissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return state.scissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect() const
{
    return state.scissorRect;
}

// ---- textures and units

void GfxDeviceGLES::SetTexture(GLuint name, GLenum target, uint32_t unit, uint32_t samplerKey)
{
    if (int(unit) >= GetGraphicsCaps().maxTexUnits || unit >= uint32_t(kTextureUnitsGLES))
    {
        LOG_ERROR("OpenGL Error: Invalid texture unit!");
        return;
    }
    if (state.activeUnit != int32_t(unit))
    {
        api.ActiveTexture(unit);
        state.activeUnit = int32_t(unit);
    }
    TextureUnitGLES& record = state.units[unit];
    if (record.samplerKey != samplerKey && CurrentCapsGLES().hasSamplerObjects)
    {
        if (samplerKey <= 0x1FF)
        {
            GLuint& sampler = state.samplers[samplerKey];
            if (sampler == 0)
                sampler = api.CreateSampler(int(samplerKey & 3), int((samplerKey >> 2) & 3), int((samplerKey >> 4) & 3),
                                            int((samplerKey >> 6) & 3), 0);
            api.BindSampler(unit, sampler);
        }
        else
        {
            api.BindSampler(unit, 0);
        }
        record.samplerKey = samplerKey;
    }
    if (unit >= state.unitsUsed)
        state.unitsUsed = unit + 1;
    else if (record.texture == name)
        return;
    api.BindTextureToActiveUnit(name, target);
    record.texture = name;
    record.target = target;
}

void GfxDeviceGLES::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    (void)stage;
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureParam& binding = textures[i];
        const TextureGLES* record = GetTextureGLES(binding.textureID);
        if (record == nullptr)
            SetTexture(0, GL_TEXTURE_2D, uint32_t(binding.bindIndex), 0xFFFFFFFFu);
        else
        {
            AddPendingBarrierIfWritten(kBarrierTextureFetch, record->writeStamp);
            SetTexture(record->name, record->target, uint32_t(binding.bindIndex), 0xFFFFFFFFu);
        }
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    TextureGLES* record = GetTextureGLES(texture);
    if (record == nullptr)
        return;
    const int dimension = api.Translation().GetTextureDimension(record->target);
    if (dimension < 2 || dimension > 6)
        return;
    if (record->name == 0)
        record->name = api.GenTexture();
    SetTexture(record->name, record->target, 0, 0xFFFFFFFFu);
    TextureSamplerStateGLES sampler;
    sampler.filter = settings.filterMode;
    sampler.wrapU = settings.wrapU;
    sampler.wrapV = settings.wrapV;
    sampler.wrapW = settings.wrapW;
    sampler.anisotropy = settings.anisoLevel;
    sampler.mipBias = settings.mipBias;
    sampler.hasMipmaps = record->mipCount > 1;
    api.SetTextureSamplerState(record->target, sampler, true);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureGLES* record = GetTextureGLES(texture);
    if (record == nullptr)
        return;
    DestroySparseTextureGLES(texture);
    if (record->name != 0)
    {
        for (TextureUnitGLES& unit : state.units)
            if (unit.texture == record->name)
            {
                unit.texture = 0xFFFFFFFFu;
                unit.samplerKey = 0xFFFFFFFFu;
                unit.target = 0;
            }
        api.DeleteTexture(record->name);
    }
    if (record->viewName != 0)
        api.DeleteTexture(record->viewName);
    ReleaseTextureGLES(texture);
}

void GfxDeviceGLES::GeneratePendingMipmaps()
{
    for (TextureID id : pendingMipmapTextures)
        if (const TextureGLES* record = GetTextureGLES(id))
            if (record->name != 0)
                api.GenerateMipmap(record->name, record->target);
    pendingMipmapTextures.clear();
}

void GfxDeviceGLES::AddPendingMipmap(TextureID texture)
{
    pendingMipmapTextures.push_back(texture);
}

void GfxDeviceGLES::RemovePendingMipmap(TextureID texture)
{
    for (size_t i = 0; i < pendingMipmapTextures.size();)
    {
        if (pendingMipmapTextures[i] == texture)
            pendingMipmapTextures.erase(pendingMipmapTextures.begin() + i);
        else
            ++i;
    }
}

// ---- render surfaces and targets

size_t GfxDeviceGLES::GetRenderSurfaceSize(bool colorSurface) const
{
    (void)colorSurface;
    return sizeof(RenderSurfaceGLES);
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format)
{
    RenderSurfaceGLES& s = *AsGLES(surface);
    if (s.textureID.m_ID == 0 && s.depth > 1 && s.samples > 1)
        s.textureID = CreateDeviceTextureID();
    CreateRenderColorSurfaceGLES(s, format);
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat)
{
    RenderSurfaceGLES& s = *AsGLES(surface);
    if (s.textureID.m_ID == 0 && s.depth > 1 && s.samples > 1)
        s.textureID = CreateDeviceTextureID();
    // Depth formats arrive as graphics formats; anything else asks for the
    // packed 24-bit depth with stencil.
    CreateRenderDepthSurfaceGLES(s, IsDepthFormat(depthFormat) || IsStencilFormat(depthFormat)
                                        ? depthFormat
                                        : uint32_t(kFormatD24_UNorm_S8_UInt));
    return true;
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    Framebuffers().SurfaceDestroyed(*AsGLES(surface), *contexts);
    GfxDevice::DestroyRenderSurface(surface);
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceHandle surface)
{
    DestroyRenderSurfaceGLES(*AsGLES(surface));
}

void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceHandle surface, TextureID previousTexture)
{
    AliasRenderSurfaceGLES(*AsGLES(surface), previousTexture);
}

void GfxDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    FramebufferManagerGLES& framebuffers = Framebuffers();
    if (framebuffers.HasCurrent() && (setup.flags & kFlagForceSetRT) == 0 &&
        FramebufferKeyGLES::FromSetup(setup) == FramebufferKeyGLES::FromSetup(framebuffers.CurrentSetup()))
        return;
    ++m_RenderTargetChanges;
    framebuffers.ActivateSetup(setup);
    if (setup.flags & kFlagForceSetRT)
        framebuffers.PerformLoadActions(false);
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    return contexts->Current()->framebuffers.CurrentSetup().color[index];
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return contexts->Current()->framebuffers.CurrentSetup().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return contexts->Current()->framebuffers.CurrentSetup().colorCount;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    Framebuffers().SetBackBufferSurfaces(color, depth);
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    Framebuffers().Clear(clearFlags, rgba, depth, int32_t(stencil));
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface != nullptr)
        Framebuffers().DiscardSurface(*AsGLES(surface));
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.PerformLoadActions(false);
    GfxRenderTargetSetup from;
    from.color[0] = source;
    from.colorCount = 1;
    GfxRenderTargetSetup to;
    to.color[0] = destination;
    to.colorCount = 1;
    const GLContextObject sourceFramebuffer = framebuffers.GetFramebuffer(from);
    const GLContextObject destinationFramebuffer = framebuffers.GetFramebuffer(to);
    api.ResolveFramebuffer(sourceFramebuffer, 3, destinationFramebuffer, std::min(source->width, destination->width),
                           std::min(source->height, destination->height), 0);
}

// ---- operations of the second part of this device

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    if (GetGraphicsCaps().gles.presizedDynamicGeometry)
        return new GenericDynamicVBO(*this, 2, 1048576, 65536);
    return new GenericDynamicVBO(*this, 1, 0, 0);
}

// ---- GPU skinning

void* GfxDeviceGLES::CreateSkinPoseBuffer()
{
    return CreateTFSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteSkinPoseBuffer(void* poseBuffer)
{
    delete static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(void* poseBuffer, void* poseJobData)
{
    auto* data = static_cast<SkinPoseJobData*>(poseJobData);
    if (data == nullptr)
        return;
    data->fence.WaitAndClear();
    if (poseBuffer != nullptr)
        UpdateTFSkinPoseBuffer(*static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), data->matrices,
                               data->boneCount);
    if (__atomic_sub_fetch(&data->refCount, 1, __ATOMIC_ACQ_REL) == 0)
        BRUME_DELETE(data, data->label);
}

void GfxDeviceGLES::SkinOnGPU(const void* skinSource, void* poseBuffer, GfxBuffer* destination)
{
    const auto* args = static_cast<const SkinOnGPUArgs*>(skinSource);
    if (args == nullptr)
        return;
    SkinOnGPUGLES(*this, args->streams, args->streamCount, static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer),
                  destination, args->vertexCount, args->bonesPerVertex, args->declaration, args->channels,
                  args->flush);
}

// ---- buffers

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = BRUME_NEW_ALIGNED(BufferGLES, kMemGfxDevice, 16)(desc);
    LinkBuffer(buffer);
    // Compute kinds are found by identifier (indirect arguments); a second
    // buffer under a taken identifier keeps the first.
    if (desc.computeBufferID != 0 && (desc.target & 0x7Cu) != 0)
        m_ComputeBuffers.emplace(desc.computeBufferID, buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags;
    UnlinkBuffer(buffer);
    LinkBuffer(buffer);
    static_cast<BufferGLES*>(buffer)->SetData(data);
}

void GfxDeviceGLES::UpdateBufferRanges(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    UpdateBuffer(buffer, data, flags);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size)
{
    BufferGLES& gles = *static_cast<BufferGLES*>(buffer);
    const uint64_t total = gles.GetSize();
    if (size == 0 && offset <= total)
        size = total - offset;
    // The write must lie inside the buffer: the pointer handed out covers
    // exactly [offset, offset + size).
    if (offset > total || size > total - offset)
    {
        LOG_ERROR("Illegal offset/size in BeginBufferWrite()");
        return nullptr;
    }
    gles.writeOffset = offset;
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    const uint32_t mode = gles.GetDesc().mode;
    if (caps.hasMapBufferRange)
    {
        DataBufferGLES* store = nullptr;
        GLbitfield access = 0;
        if (mode == 1)
        {
            store = gles.EnsureStore(gles.store, offset + size, gles.usage);
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                     GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else if (mode == 2)
        {
            store = gles.EnsureStore(gles.store, total, gles.usage);
            if (offset == 0)
                store->Allocate(total, nullptr);
            access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else
        {
            return nullptr;
        }
        void* pointer = store->Map(offset, size, access);
        gles.mapped = pointer != nullptr;
        gles.mappedLength = pointer != nullptr ? size : 0;
        return pointer;
    }
    gles.mapped = false;
    gles.mappedLength = 0;
    if (gles.staging.size() < size_t(total))
        gles.staging.resize(size_t(total));
    gles.stagingLength = size;
    return gles.staging.data() + offset;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, uint64_t bytesWritten)
{
    BufferGLES& gles = *static_cast<BufferGLES*>(buffer);
    if (gles.mapped)
    {
        // Never past the range that was mapped.
        bytesWritten = std::min(bytesWritten, gles.mappedLength);
        gles.store->FlushMapped(0, bytesWritten);
        gles.store->Unmap();
        gles.mapped = false;
        gles.mappedLength = 0;
    }
    else
    {
        bytesWritten = std::min(bytesWritten, gles.stagingLength);
        if (bytesWritten != 0 && gles.writeOffset + bytesWritten <= gles.staging.size())
        {
            DataBufferGLES* store = gles.EnsureStore(gles.store, gles.GetSize(), gles.usage);
            store->Upload(gles.writeOffset, bytesWritten, gles.staging.data() + gles.writeOffset);
        }
        gles.stagingLength = 0;
        if (gles.GetDesc().mode == 0)
            gles.staging.clear_dealloc();
    }
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    ForgetComputeBuffer(gles);
    const auto found = m_ComputeBuffers.find(gles->GetDesc().computeBufferID);
    if (found != m_ComputeBuffers.end() && found->second == gles)
        m_ComputeBuffers.erase(found);
    if (gles->gpu.bufferTexture != 0)
    {
        DeleteTexture(TextureID(gles->gpu.bufferTexture));
        FreeTextureID(TextureID(gles->gpu.bufferTexture));
    }
    UnlinkBuffer(buffer);
    BRUME_DELETE(static_cast<BufferGLES*>(buffer), kMemGfxDevice);
}
