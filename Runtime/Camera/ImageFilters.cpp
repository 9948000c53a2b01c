#include "Runtime/Camera/ImageFilters.h"

namespace
{
CameraImageFiltersLookup g_Lookup = nullptr;

bool Same(const ImageFilterEntry& entry, Object* behaviour, ImageFilterCallback callback)
{
    return entry.behaviour == behaviour && entry.callback == callback;
}
} // namespace

void ImageFilters::Add(const ImageFilterEntry& entry)
{
    Remove(entry.behaviour, entry.callback);
    m_Entries.push_back(entry);
}

void ImageFilters::Remove(Object* behaviour, ImageFilterCallback callback)
{
    for (size_t i = 0; i < m_Entries.size();)
    {
        if (Same(m_Entries[i], behaviour, callback))
            m_Entries.erase(m_Entries.begin() + i);
        else
            ++i;
    }
}

void SetCameraImageFiltersLookup(CameraImageFiltersLookup lookup)
{
    g_Lookup = lookup;
}

ImageFilters* GetCameraImageFilters(GameObject& go)
{
    return g_Lookup != nullptr ? g_Lookup(go) : nullptr;
}
