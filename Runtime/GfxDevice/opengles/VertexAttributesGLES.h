#pragma once

// Binds the enabled vertex channels of a draw as consecutive attributes.

#include <cstdint>

struct ChannelInfoArray;
struct VertexStreamSource;

// Channel k of the mask becomes the next attribute; a channel whose stream
// index equals the stream count reads the device's default vertex buffer
// (only with a non-zero default vertex count). Attributes past the device's
// limit are reported and skipped; unused attributes from 1 up are disabled.
void BindVertexAttributes(uint32_t channelMask, const ChannelInfoArray& channels,
                          const VertexStreamSource* streams, int streamCount, int baseVertex,
                          int defaultBufferVertexCount);
