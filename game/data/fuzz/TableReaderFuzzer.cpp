// Any bytes as a master-data text table: decoded, the version line tried,
// then every row read by a rule list (columns of every kind) and a keyed
// table (two-part keys), as a table load does. Conversion errors and refused
// rows raise the runtime's exceptions, which are expected; nothing may
// crash, read out of bounds or leak.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "game/data/MasterTableKinds.h"
#include "game/data/TableReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
const game::TableField::EnumName kNames[] = {{"None", 0}, {"First", 1}, {"Second", 2}};

struct MixedRow
{
    int32_t a;
    int64_t b;
    bool c;
    float d;
    uint8_t e;
    core::string f;
    int32_t g;
    void Read(const game::TableRow& row)
    {
        a = row.Int(0);
        if (row.Has(1))
            b = row.Int64(1);
        if (row.Has(2))
            c = row.Flag(2);
        if (row.Has(3))
            d = row.Float(3);
        if (row.Has(4))
            e = row.Byte(4);
        if (row.Has(5))
            f = row.Text(5);
        if (row.Has(6))
            g = row.Enum(6, kNames, 3);
    }
};

struct KeyedRow
{
    game::PairKey key;
    void Read(const game::TableRow& row) { key = {row.Int(0), row.Int(1)}; }
    const game::PairKey& GetKey() const { return key; }
};

class Mixed : public game::RuleListTable<MixedRow>
{
public:
    Mixed() : RuleListTable("fuzz_mixed", "{0}") {}
    void ReadAll(game::TableReader& reader)
    {
        game::TableRows rows(reader, "fuzz_mixed");
        ReadRows(rows);
    }
};

class Keyed : public game::MasterKeyedTable<KeyedRow, game::PairKey>
{
public:
    Keyed() : MasterKeyedTable("fuzz_keyed", "{0}") {}
    void ReadAll(game::TableReader& reader)
    {
        game::TableRows rows(reader, "fuzz_keyed");
        ReadRows(rows);
    }
};

template <class Table>
void Load(const uint8_t* data, size_t size)
{
    game::TableReader reader;
    reader.OpenBytes(data, size);
    Table table;
    try
    {
        int32_t version = 0;
        reader.ReadVersionLine(version);
        table.ReadAll(reader);
    }
    catch (const sys::ScriptException&)
    {
        // A malformed field or a refused row: the load stops there.
    }
    reader.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = [] {
        InitializeMemory();
        return true;
    }();
    (void)initialized;
    Load<Mixed>(data, size);
    Load<Keyed>(data, size);
    return 0;
}
