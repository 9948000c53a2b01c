#pragma once
// The image filters a camera runs after rendering (script components with
// OnRenderImage on its game object), and how a script component finds the
// list of its game object's camera. Until the camera component lands, a
// lookup installed by its owner stands in for finding it; without one no
// game object has a camera.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class GameObject;
class Object;

// (behaviour, source texture, destination texture)
typedef void (*ImageFilterCallback)(Object* behaviour, Object* source, Object* destination);

enum ImageFilterPass : int32_t
{
    kImageFilterPassOpaque = 0,
    kImageFilterPassDefault = 1,
    kImageFilterPassAfterScale = 2,
};

struct ImageFilterEntry
{
    Object* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    int32_t passNumber = kImageFilterPassDefault;
};

class ImageFilters
{
public:
    // Appended; an entry of the same behaviour and callback is replaced.
    void Add(const ImageFilterEntry& entry);
    void Remove(Object* behaviour, ImageFilterCallback callback);
    const dynamic_array<ImageFilterEntry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<ImageFilterEntry> m_Entries;
};

typedef ImageFilters* (*CameraImageFiltersLookup)(GameObject& go);
void SetCameraImageFiltersLookup(CameraImageFiltersLookup lookup);
// The image filters of the game object's camera; null without one.
ImageFilters* GetCameraImageFilters(GameObject& go);
