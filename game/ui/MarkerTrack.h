#pragma once
// A track of the weekly-schedule pages: markers taken from a pool and laid
// out along the track's width.
#include <cstdint>

#include "game/core/ChildLayout.h"
#include "game/core/generic/List.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Transform.h"

namespace game
{
class MarkerTrack : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(MarkerTrack, BrumeEngine::MonoBehaviour)
public:
    // The width of the track's rect; 0 without one. Set by the page until
    // the rect transform's own rectangle is readable from here.
    float GetTrackWidth() const { return m_HasRect ? m_Width : 0.0f; }
    void SetTrackRect(bool hasRect, float width)
    {
        m_HasRect = hasRect;
        m_Width = width;
    }

    // One marker per value at x = width * value / total along the track,
    // after every earlier marker went back to the pool. Null for a total of
    // 0, no values or no live pool, and when the pool runs dry (the markers
    // taken by then stay placed).
    template <class T>
    sys::Ref<List<sys::Ref<T>>> PlaceMarkers(List<int32_t>* values, int32_t total)
    {
        if (total == 0 || values == nullptr || !BrumeEngine::Object::IsAlive(pool.Get()))
            return nullptr;
        markerCount = values->Count();
        pool->Apply(container.Get());
        auto markers = NewList<sys::Ref<T>>();
        for (int32_t i = 0; i < values->Count(); ++i)
        {
            T* marker = pool->TakeNext<T>(container.Get());
            if (marker == nullptr)
            {
                markers->Clear();
                return nullptr;
            }
            const float x = GetTrackWidth() * static_cast<float>((*values)[i]) / static_cast<float>(total);
            marker->get_transform()->set_localPosition(BrumeEngine::Vector3(x, 0.0f, 0.0f));
            markers->Add(sys::Ref<T>(marker));
        }
        return markers;
    }

    sys::Ref<ChildLayout> pool;
    sys::Ref<BrumeEngine::GameObject> container;
    int32_t markerCount = 0;

private:
    bool m_HasRect = false;
    float m_Width = 0.0f;
};
} // namespace game
