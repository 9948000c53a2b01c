#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(TextAsset, &NamedObject::s_TypeRecord, "TextAsset", "", 49, false, nullptr, nullptr, nullptr)

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString)
{
}

TextAsset::~TextAsset() = default;

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", 0x4000001);
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

ScriptingArrayPtr TextAsset::GetBytesAsArray() const
{
    const size_t size = m_Script.size();
    ScriptingArrayPtr array = ScriptingNewArray(GetCommonScriptingClasses().byte, 1, size);
    if (array != nullptr && size != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), m_Script.data(), size);
    return array;
}

ScriptingStringPtr TextAsset::GetTextAsString() const
{
    return ScriptingStringFromUTF8(m_Script.data(), m_Script.size());
}
