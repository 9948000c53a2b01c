#pragma once
// Colours of a UI component by state: each entry names a state, a palette
// colour and an alpha. Only what the colour generics use so far.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Object.h"

namespace game
{
struct UIColorEntry
{
    int32_t stateId = 0;
    int32_t paletteId = 0;
    int32_t alpha = 255; // 0-255
};

struct PaletteColor
{
    int32_t id;
    BrumeEngine::Color color;
};

class UIColorGroup
{
public:
    // The active palette (empty: colours are left as they are).
    static dynamic_array<PaletteColor>& Palette();

    // The entry's palette colour (white when the palette lacks its id) with
    // the entry's alpha; the colour unchanged while the palette is empty.
    static BrumeEngine::Color EntryColor(const UIColorEntry& entry, BrumeEngine::Color color);

    // Recolours a live graphic (T has the drawable's colour property).
    template <class T>
    static void ApplyStateColor(const UIColorEntry& entry, T* graphic)
    {
        if (!BrumeEngine::Object::IsAlive(graphic))
            return;
        graphic->set_color(EntryColor(entry, graphic->get_color()));
    }
};
} // namespace game
