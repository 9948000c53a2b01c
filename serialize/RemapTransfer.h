#pragma once
// The reference pass: every object reference among an object's fields goes
// through a GenerateIDFunctor; in write-back mode the reference takes the
// identifier the functor returns. Meta flags given to an enclosing field
// apply to the references inside it.
#include <cstdint>

#include "serialize/CommonStrings.h"
#include "serialize/GenerateIDFunctor.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"

struct StreamingInfo;

class RemapTransfer : public TransferBase
{
public:
    RemapTransfer(uint32_t options, bool writeBack) : TransferBase(options), m_Functor(nullptr), m_WriteBack(writeBack) {}

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWriteBack() const { return m_WriteBack; }
    TransferMetaFlags& MetaFlags() { return m_MetaFlags; }
    uint32_t GetMetaFlags() const { return m_MetaFlags.Current(); }

    // One object reference, held as an instance identifier.
    void VisitReference(int32_t& instanceID)
    {
        int32_t mapped = m_Functor->GenerateInstanceID(instanceID, m_MetaFlags.Current());
        if (m_WriteBack)
            instanceID = mapped;
    }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::MightContainReferences())
        {
            if (metaFlags != 0)
                m_MetaFlags.Push(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                m_MetaFlags.Pop();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* /*typeName*/, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    template<class T>
    void TransferBasicData(T& /*data*/)
    {
    }
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/)
    {
        using Element = typename Container::value_type;
        if constexpr (SerializeTraits<Element>::MightContainReferences())
        {
            for (Element& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }
    template<class T>
    void TransferRoot(T& object, const char* /*className*/)
    {
        object.Transfer(*this);
    }
    void Align() {}
    void TransferTypelessDataHeader(const char* /*name*/, uint32_t& /*length*/, uint32_t /*metaFlags*/ = 0) {}
    void TransferTypelessDataContent(uint32_t /*length*/, void* /*data*/) {}
    void TransferStreamingInfo(const char* /*name*/, StreamingInfo& /*info*/) {}

private:
    GenerateIDFunctor* m_Functor; // borrowed
    TransferMetaFlags m_MetaFlags;
    bool m_WriteBack;
};
