#pragma once
// Link ids of notices, banners and missions: each leads to a scene with a
// page (synchronous load) or opens a feature screen. The current screen
// root's panels are hidden first.
#include <cstdint>

namespace game
{
class Shortcut
{
public:
    virtual ~Shortcut() = default;
    virtual void Run() const = 0;
};

class SceneShortcut : public Shortcut
{
public:
    SceneShortcut(int32_t scene, int32_t page) : m_Scene(scene), m_Page(page) {}
    SceneShortcut(int32_t scene, int32_t page, int32_t extra1, int32_t extra2, int32_t extra3)
        : m_Scene(scene), m_Page(page), m_HasExtras(true), m_Extras{extra1, extra2, extra3}
    {
    }
    void Run() const override;
    int32_t get_Scene() const { return m_Scene; }
    int32_t get_Page() const { return m_Page; }

private:
    int32_t m_Scene;
    int32_t m_Page;
    bool m_HasExtras = false;
    int32_t m_Extras[3] = {};
};

class ScreenShortcut : public Shortcut
{
public:
    ScreenShortcut(int32_t kind, int32_t value, int32_t extra = 0) : m_Kind(kind), m_Value(value), m_Extra(extra) {}
    void Run() const override;
    int32_t get_Kind() const { return m_Kind; }
    int32_t get_Value() const { return m_Value; }

private:
    int32_t m_Kind = 146;
    int32_t m_Value;
    int32_t m_Extra;
};

// The table itself; GameBootstrap fills and empties it.
struct ShortcutTable
{
    // Always a new, empty table.
    static void Create();
    // The fixed contents, in order.
    static void RegisterAll();
    // ArgumentException for an id already present; the table takes the
    // shortcut.
    static void Register(int32_t linkId, Shortcut* shortcut);
    static void Clear();
    // A missing id logs one error line.
    static void Run(int32_t linkId);
    // Null when absent.
    static const Shortcut* Find(int32_t linkId);
    static int32_t Count();
};
} // namespace game
