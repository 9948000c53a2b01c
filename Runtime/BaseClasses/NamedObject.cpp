#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(NamedObject, &EditorExtension::s_TypeRecord, "NamedObject", "", 130, true, nullptr, nullptr, nullptr)

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
    m_Name.SetEmpty();
}

NamedObject::~NamedObject()
{
    m_Name.Release();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Create(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    // Filled for readers too: an absent stored field keeps the name.
    core::string name(m_Name.c_str(), kMemString);
    transfer.Transfer(name, "m_Name", 0x1);
    if constexpr (TransferFunction::IsReading())
        if (std::strcmp(name.c_str(), m_Name.c_str()) != 0)
            m_Name.Create(name.c_str(), kMemString);
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
