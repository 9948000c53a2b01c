#pragma once
// The object at local identifier 1 of a scene's shared-assets file: the
// assets the scene load reads first, and the asset bundles whose preload
// lists it may also need. Listing an asset here never keeps it alive: the
// unused-asset collection does not walk its references.
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/SharedNameString.h"

class PreloadData : public NamedObject
{
public:
    explicit PreloadData(MemLabelId label, ObjectCreationMode mode);
    bool ExcludedFromReferenceWalk() const override { return true; }

    // Appends the instance ids of the listed objects.
    void GetAssets(dynamic_array<int32_t>& out) const;

    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<SharedNameString> m_Dependencies;
    // True when m_Assets is complete by itself; false lets the scene load add
    // the dependencies' preload lists.
    bool m_ExplicitDataLayout = false;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};
