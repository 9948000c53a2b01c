#pragma once
// Seam until texture streaming lands: the switches and budgets the quality
// level sets. Nothing streams yet, so Update has no work.
#include <cstdint>

class Renderer;

class TextureStreamingManager
{
public:
    // Renderers joining and leaving the scene; nothing is tracked until
    // streaming lands (their streaming index stays -1).
    static void TryAddRenderer(Renderer&) {}
    static void TryRemoveRenderer(Renderer&) {}
    void SetActive(bool active) { m_Active = active; }
    bool IsActive() const { return m_Active; }
    // Megabytes in, bytes kept.
    void SetMemoryBudget(float megabytes) { m_MemoryBudgetBytes = static_cast<uint64_t>(megabytes * 1024.0 * 1024.0); }
    uint64_t GetMemoryBudgetBytes() const { return m_MemoryBudgetBytes; }
    void SetRenderersPerFrame(int count) { m_RenderersPerFrame = count; }
    int GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    void Update() {}

private:
    bool m_Active = false;
    uint64_t m_MemoryBudgetBytes = 512ull * 1024 * 1024;
    int m_RenderersPerFrame = 512;
};

inline TextureStreamingManager& GetTextureStreamingManager()
{
    static TextureStreamingManager manager;
    return manager;
}
