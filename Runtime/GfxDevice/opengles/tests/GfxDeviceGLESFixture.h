#pragma once

// A device created as the player creates it (OpenGL ES 3.0 on Mesa), with
// helpers for render surfaces and reading their pixels back.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Math/ColorRGBAf.h"

class GfxDeviceGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellRenderingAPI(3);
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        delete m_Device;
        SetShellRenderingAPI(0);
    }

    RenderSurfaceHandle Color(int width, int height, int samples, bool texture)
    {
        const TextureID id = texture ? m_Device->CreateTextureID() : TextureID();
        RenderSurfaceHandle surface = m_Device->CreateRenderColorSurface(id, width, height, samples, 1, 2,
                                                                         kFormatR8G8B8A8_UNorm, 0);
        m_Surfaces.push_back(surface);
        return surface;
    }
    RenderSurfaceHandle Depth(int width, int height, int samples)
    {
        RenderSurfaceHandle surface = m_Device->CreateRenderDepthSurface(TextureID(), width, height, samples, 1, 2,
                                                                         kFormatD24_UNorm_S8_UInt, 0);
        m_Surfaces.push_back(surface);
        return surface;
    }
    // A size x size colour texture made the target, its viewport and cleared.
    RenderSurfaceHandle ClearedTarget(int size, const ColorRGBAf& clear)
    {
        RenderSurfaceHandle color = Color(size, size, 1, true);
        m_Device->SetRenderTargets(Target(color, nullptr));
        m_Device->SetViewport(RectInt{0, 0, size, size});
        m_Device->Clear(kClearColor, clear, 1.0f, 0);
        return color;
    }
    static GfxRenderTargetSetup Target(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        return setup;
    }
    // The bytes of a surface, read through the GL layer from its framebuffer.
    std::vector<uint8_t> ReadBack(RenderSurfaceHandle color)
    {
        GLDispatch& api = m_Device->Api();
        FramebufferManagerGLES& framebuffers = m_Device->Framebuffers();
        const GLContextObject framebuffer = framebuffers.GetFramebuffer(Target(color, nullptr));
        api.BindFramebuffer(1, framebuffer.name, framebuffer.context);
        std::vector<uint8_t> pixels(size_t(color->width) * size_t(color->height) * 4, 0xEE);
        api.glReadPixels(0, 0, color->width, color->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static bool AllPixelsAre(const std::vector<uint8_t>& pixels, const uint8_t rgba[4])
    {
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (memcmp(&pixels[i], rgba, 4) != 0)
                return false;
        return true;
    }

    GfxDeviceGLES* m_Device = nullptr;
    std::vector<RenderSurfaceHandle> m_Surfaces;
};
