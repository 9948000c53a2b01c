#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/Containers/basic_string.h"
#include "serialize/TransferKinds.h"

// No class id of its own elsewhere: 150 is what stored files carry.
BRUME_IMPLEMENT_OBJECT_CLASS(PreloadData, &NamedObject::s_TypeRecord, "PreloadData", "", 150, false, nullptr, nullptr, nullptr)

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Assets(label), m_Dependencies(label)
{
}

void PreloadData::GetAssets(dynamic_array<int32_t>& out) const
{
    for (const PPtr<Object>& asset : m_Assets)
        out.push_back(asset.GetInstanceID());
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    // Strings in files, shared name strings in memory.
    dynamic_array<core::string> dependencies(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
        for (const SharedNameString& name : m_Dependencies)
            dependencies.emplace_back(name.c_str(), kMemTempAlloc);
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::IsReading())
    {
        bool present = true;
        if constexpr (requires { transfer.DidReadLastField(); })
            present = transfer.DidReadLastField();
        if (present)
        {
            m_Dependencies.clear();
            m_Dependencies.resize(dependencies.size());
            for (size_t i = 0; i < dependencies.size(); ++i)
                m_Dependencies[i].Create(dependencies[i].c_str(), GetMemoryLabel());
        }
    }
    transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
