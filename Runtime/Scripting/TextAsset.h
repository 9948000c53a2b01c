#pragma once
// TextAsset: an asset holding a block of text or raw bytes from the build
// (data tables, JSON, binary blobs). Any bytes: not necessarily zero-free or
// valid UTF-8. Also the base of script assets.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class TextAsset : public NamedObject
{
public:
    explicit TextAsset(MemLabelId label, ObjectCreationMode mode);
    ~TextAsset() override;

    const core::string& GetScriptText() const { return m_Script; }
    void SetScriptText(const core::string& text) { m_Script = text; }
    // A new byte array holding a copy of the contents.
    ScriptingArrayPtr GetBytesAsArray() const;
    // The contents read as UTF-8.
    ScriptingStringPtr GetTextAsString() const;
    TextAsset* AsTextAsset() { return this; }

    // The name, then "m_Script" (string, aligned).
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    core::string m_Script;
};
