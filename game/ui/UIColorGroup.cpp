#include "game/ui/UIColorGroup.h"

#include "Runtime/Allocator/MemoryLabels.h"

namespace game
{
dynamic_array<PaletteColor>& UIColorGroup::Palette()
{
    static dynamic_array<PaletteColor> palette;
    return palette;
}

BrumeEngine::Color UIColorGroup::EntryColor(const UIColorEntry& entry, BrumeEngine::Color color)
{
    const dynamic_array<PaletteColor>& palette = Palette();
    if (palette.empty())
        return color;
    BrumeEngine::Color result(1.0f, 1.0f, 1.0f, 1.0f);
    for (const PaletteColor& candidate : palette)
        if (candidate.id == entry.paletteId)
        {
            result = candidate.color;
            break;
        }
    result.a = static_cast<float>(entry.alpha) / 255.0f;
    return result;
}
} // namespace game
