#pragma once
// NamedObject: the base of asset-like classes (textures, meshes, materials,
// clips, fonts ...): an object with a name of its own, kept as a shared name
// string.
#include "Runtime/BaseClasses/Object.h"
#include "serialize/SharedNameString.h"
#include "serialize/TransferUtility.h"

class NamedObject : public EditorExtension
{
public:
    explicit NamedObject(MemLabelId label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Interns `name` under the object's own label; an equal name is kept as is.
    void SetName(const char* name) override;
    // The shared text itself (tests compare it to see whether it was re-made).
    const SharedNameString& GetSharedName() const { return m_Name; }

    // "m_Name" (string).
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    SharedNameString m_Name;
};
