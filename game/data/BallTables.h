#pragma once
// The ball's master data: the seven tuning values of its flight and bounce
// model, the match constants its late-curve formulas read, and the pitch
// trajectory rows (one list per data file) that give each pitch type its
// curve. All three load with the other master tables and are kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
// One value per row (its first field), rows 0-6; later rows are ignored,
// missing ones stay 0.
class BallTuningTable : public MasterTable, public Singleton<BallTuningTable>
{
public:
    static constexpr int32_t kCount = 7;
    static constexpr const char* kFile = "ball_tuning";

    BallTuningTable();
    // Value i; i outside 0-6 logs (description, i) and gives 0.
    static float Get(int32_t index) { return get_Instance()->GetValue(index); }
    float GetValue(int32_t index) const;
    // Ignores i outside 0-6.
    void SetValue(int32_t index, float value);
    core::string Describe() const { return GetSummary(); }
    int32_t Size() const override { return kCount; }
    void Clear() override;

protected:
    bool ReadRows(TableRows& rows) override;

private:
    float m_Values[kCount] = {};
};

// The float constants of the match (the late curve of batted balls reads
// entries 0-27). Exactly kCount rows, else the list stays empty.
class MatchConstants : public ValueListTable<float>, public Singleton<MatchConstants>
{
public:
    static constexpr int32_t kCount = 28;
    MatchConstants();
    static float GetFloat(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
    // Tests and tools: the list as given.
    void SetValues(std::vector<float> values) { m_Values = static_cast<std::vector<float>&&>(values); }
};

// One pitch type's curve: `count` points reached at blend 1 (A) and at
// blend 0 (B), the crossing fraction at both blends, and the speed and
// flight-time numbers the pitch selection reads. Rows hold at least three
// points (the pitch curve reads point 2).
struct TrajectoryRow
{
    int32_t id = 0;
    core::string name;
    int32_t count = 0;
    std::vector<BrumeEngine::Vector3> pointsA;
    std::vector<BrumeEngine::Vector3> pointsB;
    float crossingAtOne = 0.0f;
    float crossingAtZero = 0.0f;
    float speedAtLowRating = 0.0f;
    float speedAtHighRating = 0.0f;
    float unitDivisor = 0.0f;

    float CrossingFraction(float blend) const;
};

// The reader of one trajectory data file: a stream of strings, each a
// 7-bit variable-length byte count and that many UTF-8 bytes, numbers as
// decimal text: an ignored integer, the row count, then per row id, name,
// n, 3n decimals of A, 3n decimals of B and the five row numbers. Every
// count is checked against the bytes left before anything is allocated.
class TrajectoryFileReader
{
public:
    TrajectoryFileReader(const char* file, const void* bytes, size_t size)
        : m_File(file), m_Bytes(static_cast<const uint8_t*>(bytes)), m_Size(size)
    {
    }
    // Appends the file's rows to `rows`. False on the first malformed part,
    // with the error (file, offset and what is wrong) in get_Error(); the rows
    // before it stay.
    bool Read(std::vector<TrajectoryRow>& rows);
    const core::string& get_Error() const { return m_Error; }

private:
    bool ReadString(core::string& text, const char* what);
    bool ReadInt(int32_t& value, const char* what);
    bool ReadFloat(float& value, const char* what);
    bool ReadPoints(int32_t count, std::vector<BrumeEngine::Vector3>& points);
    bool Fail(size_t offset, const char* what, const char* reason);

    const char* m_File;
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position = 0;
    core::string m_Error;
};

// The file form of trajectory rows (the reader's inverse): the ignored
// integer, the row count and the rows, numbers as shortest exact decimals.
core::string EncodeTrajectoryFile(int32_t header, const std::vector<TrajectoryRow>& rows);

class BallTrajectoryTable : public IMasterTable, public Singleton<BallTrajectoryTable>
{
public:
    static constexpr const char* kFirstFile = "pitch_trajectory_1";
    static constexpr const char* kSecondFile = "pitch_trajectory_2";

    // The two files from the master data in order; false (with one error
    // naming the file, and the offset for a malformed one) when a file is
    // missing or malformed. The rows read before the fault stay.
    bool Load() override;
    void Clear() override;
    core::string GetSummary() const override { return Describe(); }
    core::string Describe() const;

    // Parses one file's bytes into list 0 (first) or 1 (second).
    bool LoadBytes(bool second, const char* file, const void* bytes, size_t size);

    // The first row with the id in the chosen list; null when none.
    static const TrajectoryRow* TryFind(int32_t id, bool second);
    // As TryFind; a miss logs (description, list label, id).
    static const TrajectoryRow* Find(int32_t id, bool second);
    const std::vector<TrajectoryRow>& GetRows(bool second) const { return second ? m_Second : m_First; }

private:
    std::vector<TrajectoryRow> m_First;
    std::vector<TrajectoryRow> m_Second;
};
} // namespace game
