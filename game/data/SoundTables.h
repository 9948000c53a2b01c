#pragma once
// The sound master tables: the sounds by category and number (clip, volume
// in percent, loop), the override table the sound player consults first, and
// the integer volume factors by key.
#include <cstdint>
#include <map>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableRegistry.h"

namespace game
{
class TableReader;

struct SoundRow
{
    int32_t id = 0;
    int32_t category = 0;
    int32_t number = 0;
    core::string clipName;
    int32_t volumePercent = 0;
    bool loop = false;

    // category * 10000 + number in 64 bits: tables may come from bundles,
    // and a 32-bit key would wrap into another sound's.
    static int64_t MakeKey(int32_t category, int32_t number) { return int64_t(category) * 10000 + number; }
    int64_t GetKey() const { return MakeKey(category, number); }
};

class SoundTable
{
public:
    SoundTable(const char* name, int32_t logMisses) : m_Name(name), m_LogMisses(logMisses) {}

    core::string GetSummary() const;
    // False when the table cannot be opened. A duplicate key raises
    // ArgumentException out of the load (rows before it stay).
    bool Load(const char* folder, const char* name);
    bool LoadResource(const char* path);
    bool ParseRows(TableReader& reader);
    void Clear() { m_Rows.clear(); }
    // Null when absent (an error line when misses are logged).
    const SoundRow* Find(int32_t category, int32_t number) const;

    const core::string& get_Name() const { return m_Name; }
    int32_t get_LogMisses() const { return m_LogMisses; }
    void set_LogMisses(int32_t value) { m_LogMisses = value; }
    const std::map<int64_t, SoundRow>& get_Rows() const { return m_Rows; }

private:
    core::string m_Name;
    int32_t m_LogMisses;
    std::map<int64_t, SoundRow> m_Rows;
};

class SoundTableOverride : public Singleton<SoundTableOverride>, public IMasterTable
{
public:
    static constexpr const char* kFile = "sound_override";

    SoundTableOverride() : m_Table("SoundTableOverride", 0) {}
    core::string GetSummary() const override { return m_Table.GetSummary(); }
    bool Load() override;
    void Clear() override { m_Table.Clear(); }
    // Silent when absent.
    static const SoundRow* Find(int32_t category, int32_t number) { return get_Instance()->m_Table.Find(category, number); }
    SoundTable& get_Table() { return m_Table; }

private:
    SoundTable m_Table;
};

class SoundVolumeTable : public Singleton<SoundVolumeTable>, public IMasterTable
{
public:
    static constexpr const char* kFile = "sound_volume";

    core::string GetSummary() const override;
    bool Load() override;
    void Clear() override { m_Values.clear(); }
    // A repeated key is logged and skipped (the first value stays).
    bool LoadFrom(const char* folder, const char* name);
    bool ParseRows(TableReader& reader);
    bool TryAdd(int32_t key, int32_t value) { return m_Values.emplace(key, value).second; }
    // 0 and an error line for a missing key.
    static int32_t Get(int32_t key);

private:
    std::map<int32_t, int32_t> m_Values;
};
} // namespace game
