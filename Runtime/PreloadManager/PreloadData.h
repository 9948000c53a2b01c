#pragma once
// Seam until the preload manager lands: the object at local identifier 1 of
// a shared-assets file that lists the assets to load first. Only what the
// game-manager load reads of it. The real class derives from NamedObject
// and carries its serialized fields.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"

class PreloadData : public EditorExtension
{
public:
    explicit PreloadData(MemLabelId label, ObjectCreationMode mode);
    bool ExcludedFromReferenceWalk() const override { return true; }

    // Appends the instance ids of the listed objects.
    void GetAssets(dynamic_array<int32_t>& out) const;

    dynamic_array<int32_t> m_Assets;

    BRUME_DECLARE_OBJECT_CLASS
};
