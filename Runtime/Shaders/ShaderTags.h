#pragma once
// Tag names and tag values of subshaders, passes and render states as small
// integers. One process-wide registry hands out identifiers 0, 1, 2 ... in
// registration order; names compare without regard to ASCII letter case, so
// "Vertex" and "VERTEX" are one entry. Names and values share the registry.
#include <cstdint>
#include <map>

#include "Runtime/Containers/basic_string.h"

// A tag map: tag-name identifier to tag-value identifier.
typedef std::map<int32_t, int32_t> ShaderTagMap;

namespace ShaderTags
{
// Fixed identifiers after Initialize.
enum : int32_t
{
    kInvalid = 0,
    kLightMode = 1,
    kShadowCaster = 2,
    kShadowCollector = 3,
    kVertex = 4,
    kVertexLM = 5,
    kVertexLMRGBM = 6,
    kTrue = 7,
    kQueue = 8,
    kRequireOptions = 9,
    kForceNoShadowCasting = 10,
    kIgnoreProjector = 11,
    kShadowSupport = 12,
    kPassFlags = 13,
    kRenderType = 14,
    kDisableBatching = 15,
    kLodFading = 16,
    kRenderPipeline = 17,
};

// Pass light-mode types: indices of the value table.
enum PassType : int32_t
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrepassBase = 6,
    kPassPrepassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kPassMotionVectors = 12,
    kPassNeverExecuted = 13,
    kPassSRPDefaultUnlit = 14,
    kPassTypeCount = 15,
};

// 0 for an empty name; otherwise the name's identifier, registering it when
// new. Creates the registry when it does not exist yet. Any thread.
int32_t GetTagId(const char* name);
// "" for 0, the name as first registered, or "<unknown tag>".
core::string GetTagName(int32_t id);
// The identifier of a pass light-mode type's value.
int32_t GetPassTypeValue(PassType type);
// The type named by the map's LIGHTMODE value; `defaultType` without one,
// kPassNeverExecuted for a value outside the table.
PassType PassTypeFromTags(PassType defaultType, const ShaderTagMap& tags);
// The value of `tag` in the map, or 0.
int32_t FindTag(const ShaderTagMap& tags, int32_t tag);

void Initialize();
void Cleanup();
// Entries registered (tests).
size_t GetCount();
} // namespace ShaderTags
