#pragma once
// Shader keywords ("SPOT", "FOG_LINEAR", a material's "_EMISSION") as indices
// into a 256-bit set. One process-wide registry turns names into indices
// (registration order, the first 33 fixed) and back. Names compare byte by
// byte: letter case matters.
#include <cstdint>

// Keyword index i is bit (i mod 64) of word (i / 64). Indices outside 0-255
// (an unregistered keyword is -1) set, clear and test nothing.
struct ShaderKeywordSet
{
    static constexpr int kWordCount = 4;
    static constexpr int kMaxKeywords = 256;
    uint64_t words[kWordCount] = {};

    static bool IsValid(int index) { return index >= 0 && index < kMaxKeywords; }
    void Enable(int index)
    {
        if (IsValid(index))
            words[index >> 6] |= uint64_t(1) << (index & 63);
    }
    void Disable(int index)
    {
        if (IsValid(index))
            words[index >> 6] &= ~(uint64_t(1) << (index & 63));
    }
    bool IsEnabled(int index) const { return IsValid(index) && (words[index >> 6] >> (index & 63)) & 1; }
    void Reset()
    {
        for (uint64_t& word : words)
            word = 0;
    }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    int Count() const;
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < kWordCount; ++i)
            words[i] |= other.words[i];
        return *this;
    }
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
               a.words[3] == b.words[3];
    }
    friend bool operator!=(const ShaderKeywordSet& a, const ShaderKeywordSet& b) { return !(a == b); }
    // Calls f(index) for every set bit, ascending.
    template<class F>
    void ForEach(F f) const
    {
        for (int w = 0; w < kWordCount; ++w)
            for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                f(w * 64 + __builtin_ctzll(bits));
    }
};

namespace ShaderKeywordRegistry
{
// Fixed indices after Initialize.
enum : int32_t
{
    kSpot = 0,
    kDirectional = 1,
    kLightmapOn = 11,
    kFogLinear = 17,
    kEmission = 20,
    kInstancingOn = 25,
    kProceduralInstancingOn = 26,
    kSinglePassStereo = 27,
    kStereoInstancingOn = 29,
    kStereoMultiviewOn = 30,
    kEditorVisualization = 32,
    kBuiltinCount = 33,
};

// The index of the name, registering it when new. Past 256 names the name
// is refused: an error (logged once per text) and -1, which sets no bit.
// Creates the registry when it does not exist yet. Any thread.
int32_t GetOrCreateIndex(const char* name);
// The name of the index, "" when no name has it. Valid until Cleanup.
const char* GetName(int32_t index);
void Initialize();
void Cleanup();
int GetCount();
} // namespace ShaderKeywordRegistry
