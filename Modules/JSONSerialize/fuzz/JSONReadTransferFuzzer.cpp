// Any bytes as JSON text: parsed by copy and in place, then read into fields
// of every kind (arrays, nested structures, renamed fields, hex integers), and
// what was read written back and rendered. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/JSONSerialize/JSONReadTransfer.h"
#include "Modules/JSONSerialize/JSONTransferFlags.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogSystem.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferUtility.h"

namespace
{
struct Inner
{
    float x = 0;
    int n = 0;
    core::string name;
    static const char* GetTypeString() { return "FuzzInner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(n);
        TRANSFER(name);
    }
};

struct Record
{
    int32_t version = 0;
    int i = 0;
    short s = 0;
    signed char c = 0;
    unsigned char flag = 0;
    unsigned short u16 = 0;
    unsigned int u32 = 0;
    int64_t i64 = 0;
    uint64_t hex = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    core::string text;
    Inner inner;
    dynamic_array<Inner> inners;
    dynamic_array<dynamic_array<int>> grid;
    dynamic_array<unsigned char> flags;
    dynamic_array<core::string> names;

    static const char* GetTypeString() { return "FuzzRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(i);
        TRANSFER(s);
        TRANSFER(c);
        transfer.Transfer(flag, "flag", JSONTransferFlags::ByteIsBoolean);
        TRANSFER(u16);
        TRANSFER(u32);
        TRANSFER(i64);
        transfer.Transfer(hex, "hex", JSONTransferFlags::Int64AsHexString);
        TRANSFER(f);
        TRANSFER(d);
        TRANSFER(b);
        transfer.Transfer(text, "text", JSONTransferFlags::OmittableField);
        TRANSFER(inner);
        TRANSFER(inners);
        TRANSFER(grid);
        transfer.Transfer(flags, "flags", JSONTransferFlags::ByteIsBoolean);
        TRANSFER(names);
    }
};

void ReadAll(JSONReadTransfer& reader)
{
    Record record;
    record.version = reader.GetDataVersion();
    record.Transfer(reader);
    reader.Transfer(record, "record");

    // Nameless lookups walk a root array and stop at its end.
    while (reader.FindChild(reader.GetCurrentNode(), nullptr) != nullptr)
    {
    }

    JsonWriteTransfer writer(0);
    record.Transfer(writer);
    core::string out;
    writer.OutputToString(out, JsonWriteTransfer::kOutputIndented);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    // Every refused input logs a parse error: printing them would cost more
    // than the parsing does.
    SetLogPrintHook([](LogType, const char*, va_list) { return false; });
    SerializedFieldRenames::Add("FuzzRecord", "former", "i");
    SerializedFieldRenames::Add("FuzzInner", "oldX", "x");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    JSONReadTransfer copying(text.c_str(), JSONTransferFlags::OmitFlaggedFields, kMemTempAlloc);
    ReadAll(copying);

    JSONReadTransfer inSitu(&text[0], 0, kMemTempAlloc, true);
    ReadAll(inSitu);
    return 0;
}
