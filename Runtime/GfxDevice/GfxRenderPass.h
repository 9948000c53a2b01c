#pragma once
// A render pass: attachments and the sub-passes that read and write them.
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GfxSubPass
{
    dynamic_array<int32_t> inputs; // attachment indexes read as frame-buffer inputs
    dynamic_array<int32_t> colors; // attachment indexes written
    bool readOnlyDepth = false;
};

class GfxRenderPassDesc
{
public:
    dynamic_array<GfxRenderPassAttachment> attachments;
    dynamic_array<GfxSubPass> subPasses;
    int32_t depthAttachmentIndex = -1;
};

// Logs the first problem ("BeginRenderPass: ...") and returns false.
bool ValidateRenderPass(const GfxRenderPassDesc& desc);
