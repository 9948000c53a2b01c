#pragma once
// A small serializable class with every kind of field: scalars, a string,
// arrays of values, of records, of strings and of references, a nested
// record and references.
#include <cstring>
#include <type_traits>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/RemapTransfer.h"
#include "serialize/TransferUtility.h"

// An object reference held as an instance identifier. Stored as the file
// identifier and a path identifier of 0, without persistent mapping.
struct TestRef
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
            transfer.VisitReference(instanceID);
        else
        {
            int32_t fileID = instanceID;
            int64_t pathID = 0;
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            if constexpr (TransferFunction::IsReading())
                instanceID = fileID;
        }
    }
};

struct Limits
{
    DECLARE_SERIALIZE(Limits)
    float min = 0.0f;
    float max = 0.0f;
};

template<class TransferFunction>
void Limits::Transfer(TransferFunction& transfer)
{
    TRANSFER(min);
    TRANSFER(max);
}

struct TestData
{
    DECLARE_SERIALIZE(TestData)
    int m_Int = 0;
    bool m_Flag = false;
    float m_Float = 0.0f;
    core::string m_Name;
    dynamic_array<int> m_Values;
    dynamic_array<Limits> m_Ranges;
    Limits m_Limits;
    TestRef m_Target;
    dynamic_array<TestRef> m_Others;
    dynamic_array<core::string> m_Tags;
};

template<class TransferFunction>
void TestData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Int);
    TRANSFER(m_Flag);
    transfer.Align();
    TRANSFER(m_Float);
    TRANSFER(m_Name);
    TRANSFER(m_Values);
    TRANSFER(m_Ranges);
    TRANSFER(m_Limits);
    transfer.Transfer(m_Target, "m_Target", TransferMetaFlags::StrongReference);
    TRANSFER(m_Others);
    TRANSFER(m_Tags);
}

inline TestData MakeFilledTestData()
{
    TestData d;
    d.m_Int = -123456;
    d.m_Flag = true;
    d.m_Float = 2.5f;
    d.m_Name = "a name longer than the inline buffer";
    d.m_Values = {1, -2, 3, 0x7fffffff};
    d.m_Ranges.push_back(Limits{-1.0f, 1.0f});
    d.m_Ranges.push_back(Limits{10.0f, 20.0f});
    d.m_Limits = Limits{0.25f, 0.75f};
    d.m_Target.instanceID = 42;
    d.m_Others.push_back(TestRef{-8});
    d.m_Others.push_back(TestRef{0});
    d.m_Others.push_back(TestRef{16});
    d.m_Tags.push_back(core::string("x"));
    d.m_Tags.push_back(core::string());
    d.m_Tags.push_back(core::string("tag three"));
    return d;
}

inline bool operator==(const Limits& a, const Limits& b)
{
    return a.min == b.min && a.max == b.max;
}

inline bool operator==(const TestRef& a, const TestRef& b)
{
    return a.instanceID == b.instanceID;
}

template<class T>
bool SameElements(const dynamic_array<T>& a, const dynamic_array<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

inline bool operator==(const TestData& a, const TestData& b)
{
    return a.m_Int == b.m_Int && a.m_Flag == b.m_Flag && a.m_Float == b.m_Float && a.m_Name == b.m_Name &&
           SameElements(a.m_Values, b.m_Values) && SameElements(a.m_Ranges, b.m_Ranges) && a.m_Limits == b.m_Limits &&
           a.m_Target == b.m_Target && SameElements(a.m_Others, b.m_Others) && SameElements(a.m_Tags, b.m_Tags);
}

// A list followed by one more field.
template<class T>
struct ListOf
{
    dynamic_array<T> list;
    int after = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(list);
        TRANSFER(after);
    }
};

inline void PutInt32(dynamic_array<uint8_t>& bytes, int32_t value)
{
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}
