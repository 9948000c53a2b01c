#pragma once

// The engine render surfaces of the display surfaces: GL objects the shell
// made wrapped as surfaces of the OpenGL ES device, storage-less stand-ins,
// the copy of a lower-resolution frame into the system buffers, and the
// rendering settings and screenshot hook the surfaces read.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class LowerResBlitTexture;
struct SurfaceSizeDescriptorGLES;

// Wraps a GL texture (isTexture) or renderbuffer as a colour or depth
// surface of the device; `surface` is reused when given.
RenderSurfaceBase* EngineSurfaceFromGLES(RenderSurfaceBase* surface, bool isColor, uint32_t glName, bool isTexture,
                                         uint32_t internalFormat, const SurfaceSizeDescriptorGLES& descriptor);
// A surface without storage of the size and kind (made, or reset).
RenderSurfaceBase* EngineDummySurface(RenderSurfaceBase* surface, bool isColor,
                                      const SurfaceSizeDescriptorGLES& descriptor);
// Forgets the GL objects (the display surface owns them) and frees the surface.
void EngineSurfaceDestroy(RenderSurfaceBase*& surface);
// Binds the colour and depth surfaces to a framebuffer the shell made, so
// the device draws into it when they are the target.
void EngineSurfacesBindFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
void SetRenderTargetSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws the colour surface's texture over the system colour and depth surfaces.
void EngineSurfaceBlitToSystem(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                               RenderSurfaceBase* systemDepth);
// A display went away: the GPU finishes and render targets on its surfaces
// are dropped.
void DisplayDisconnectedCleanup(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Rendering settings of the player the surfaces are made with.
bool SettingDisableDepthAndStencil();
int SettingMSAASampleCount(int defaultCount);
bool SettingSRGB();
bool SettingMetalFramebufferOnly();
bool SettingWideColor();

// The screen-capture module's hook at present time (false without one).
bool ScreenshotPending();
void ScreenshotCapture();

// The screen manager's blit texture (made on first use): its identifier
// stands for a lower-resolution frame while it is copied to the system
// buffers. Needs the object model started.
LowerResBlitTexture* ScreenManagerBlitTexture();
