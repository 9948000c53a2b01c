#pragma once
// The content server's bundle list: every asset bundle with its address (also
// the bundle cache's key), name, size, checksum, version hash, download
// category (1 to 3) and dependencies. Read from JSON; names are lower case.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Matrix4x4.h"

namespace game
{
class BundleInfo : public sys::Object
{
    BRUME_SCRIPT_CLASS(BundleInfo, sys::Object)
public:
    static constexpr const char* kFileSuffix = ".bundle";

    BrumeEngine::Hash128 GetHash() const;
    // The name and the suffix; empty for an empty name.
    sys::String* FileName() const;
    bool HasNumber2() const { return number2 > 0; }
    bool HasDependencies() const;
    int32_t get_Category() const { return category; }
    int32_t DependencyCount() const;
    sys::String* DependencyAt(int32_t index) const;

    sys::Ref<sys::String> url;
    sys::Ref<sys::String> name;
    int32_t number1 = 0; // size in bytes
    int32_t crc = 0;
    sys::Ref<sys::String> hash;
    sys::Ref<sys::String> text1;
    int32_t number2 = 0;
    sys::Ref<sys::String> text2;
    int32_t category = 0;
    bool flag = false;
    sys::Ref<sys::Array> dependencies; // string[]
};

class BundleList : public sys::Object
{
    BRUME_SCRIPT_CLASS(BundleList, sys::Object)
public:
    // The JSON text of the list; raises the reader's error for malformed text.
    static sys::Ref<BundleList> Parse(const char* json);

    int32_t Count() const;
    // Null outside 0 .. Count - 1.
    BundleInfo* Get(int32_t index) const;
    // The first entry of that name (ordinal, case-sensitive), or null.
    BundleInfo* FindByName(sys::String* name) const;
    BundleInfo* FindByName(const char* name) const;
    BundleInfo* FindByCrc(int32_t crc) const;
    BundleInfo* FindByHash(const BrumeEngine::Hash128& hash) const;

    sys::Ref<sys::String> name;
    sys::Ref<sys::Array> bundles; // BundleInfo[]
};
} // namespace game
