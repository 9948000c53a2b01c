#include "game/data/BallTables.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/TableReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Mathf.h"

namespace game
{
BallTuningTable::BallTuningTable() : MasterTable(kFile, "BallTuningTable ({0} values)") {}

float BallTuningTable::GetValue(int32_t index) const
{
    if (index < 0 || index >= kCount)
    {
        LogMiss(kMissFormat, index);
        return 0.0f;
    }
    return m_Values[index];
}

void BallTuningTable::SetValue(int32_t index, float value)
{
    if (index >= 0 && index < kCount)
        m_Values[index] = value;
}

void BallTuningTable::Clear()
{
    for (float& value : m_Values)
        value = 0.0f;
}

bool BallTuningTable::ReadRows(TableRows& rows)
{
    for (int32_t i = 0; rows.Next(); ++i)
        SetValue(i, rows.Row().Float(0));
    return true;
}

MatchConstants::MatchConstants() : ValueListTable("match_constants", "MatchConstants ({0} values)", kCount) {}

float TrajectoryRow::CrossingFraction(float blend) const
{
    return BrumeEngine::Mathf::Lerp(crossingAtZero, crossingAtOne, blend);
}

// ---------------------------------------------------------------- file reader

bool TrajectoryFileReader::Fail(size_t offset, const char* what, const char* reason)
{
    m_Error = core::string(m_File) + ": offset " + std::to_string(offset).c_str() + " (" + what + "): " + reason;
    return false;
}

bool TrajectoryFileReader::ReadString(core::string& text, const char* what)
{
    const size_t start = m_Position;
    uint64_t length = 0;
    for (int32_t shift = 0;; shift += 7)
    {
        if (m_Position >= m_Size)
            return Fail(start, what, "the data ends inside a string length");
        if (shift > 28)
            return Fail(start, what, "a string length of more than five bytes");
        const uint8_t byte = m_Bytes[m_Position++];
        length |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    if (length > m_Size - m_Position)
        return Fail(start, what, "a string longer than the bytes left");
    text.assign(reinterpret_cast<const char*>(m_Bytes + m_Position), static_cast<size_t>(length));
    m_Position += static_cast<size_t>(length);
    return true;
}

bool TrajectoryFileReader::ReadInt(int32_t& value, const char* what)
{
    const size_t start = m_Position;
    core::string text;
    if (!ReadString(text, what))
        return false;
    try
    {
        value = TableField::ToInt32(text);
    }
    catch (const sys::ScriptException&)
    {
        return Fail(start, what, "not an integer");
    }
    return true;
}

bool TrajectoryFileReader::ReadFloat(float& value, const char* what)
{
    const size_t start = m_Position;
    core::string text;
    if (!ReadString(text, what))
        return false;
    try
    {
        value = TableField::ToFloat(text);
    }
    catch (const sys::ScriptException&)
    {
        return Fail(start, what, "not a decimal");
    }
    if (!std::isfinite(value))
        return Fail(start, what, "not a finite decimal");
    return true;
}

bool TrajectoryFileReader::ReadPoints(int32_t count, std::vector<BrumeEngine::Vector3>& points)
{
    points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        BrumeEngine::Vector3 p;
        if (!ReadFloat(p.x, "point x") || !ReadFloat(p.y, "point y") || !ReadFloat(p.z, "point z"))
            return false;
        points.push_back(p);
    }
    return true;
}

bool TrajectoryFileReader::Read(std::vector<TrajectoryRow>& rows)
{
    int32_t ignored = 0, rowCount = 0;
    if (!ReadInt(ignored, "header"))
        return false;
    const size_t countAt = m_Position;
    if (!ReadInt(rowCount, "row count"))
        return false;
    // A row of three points is 26 strings of a byte or more.
    if (rowCount < 0 || static_cast<uint64_t>(rowCount) * 26u > m_Size - m_Position)
        return Fail(countAt, "row count", "more rows than the bytes left can hold");
    for (int32_t r = 0; r < rowCount; ++r)
    {
        TrajectoryRow row;
        if (!ReadInt(row.id, "row id") || !ReadString(row.name, "row name"))
            return false;
        const size_t pointsAt = m_Position;
        if (!ReadInt(row.count, "point count"))
            return false;
        if (row.count < 3)
            return Fail(pointsAt, "point count", "fewer than three points");
        // 6 numbers per point, each at least one byte, plus the five row numbers.
        if (static_cast<uint64_t>(row.count) * 6u + 5u > m_Size - m_Position)
            return Fail(pointsAt, "point count", "more points than the bytes left can hold");
        if (!ReadPoints(row.count, row.pointsA) || !ReadPoints(row.count, row.pointsB))
            return false;
        if (!ReadFloat(row.crossingAtOne, "crossing at one") || !ReadFloat(row.crossingAtZero, "crossing at zero") ||
            !ReadFloat(row.speedAtLowRating, "speed at low rating") ||
            !ReadFloat(row.speedAtHighRating, "speed at high rating") || !ReadFloat(row.unitDivisor, "unit divisor"))
            return false;
        rows.push_back(static_cast<TrajectoryRow&&>(row));
    }
    return true;
}

// ---------------------------------------------------------------- writer

namespace
{
void PutString(core::string& out, const std::string& text)
{
    uint64_t length = text.size();
    do
    {
        uint8_t byte = static_cast<uint8_t>(length & 0x7F);
        length >>= 7;
        if (length != 0)
            byte |= 0x80;
        out.push_back(static_cast<char>(byte));
    } while (length != 0);
    out.append(text.data(), text.size());
}

void PutFloat(core::string& out, float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    PutString(out, text);
}
} // namespace

core::string EncodeTrajectoryFile(int32_t header, const std::vector<TrajectoryRow>& rows)
{
    core::string out;
    PutString(out, std::to_string(header));
    PutString(out, std::to_string(rows.size()));
    for (const TrajectoryRow& row : rows)
    {
        PutString(out, std::to_string(row.id));
        PutString(out, std::string(row.name.c_str(), row.name.size()));
        PutString(out, std::to_string(row.count));
        for (const std::vector<BrumeEngine::Vector3>* points : {&row.pointsA, &row.pointsB})
            for (const BrumeEngine::Vector3& p : *points)
            {
                PutFloat(out, p.x);
                PutFloat(out, p.y);
                PutFloat(out, p.z);
            }
        for (float value : {row.crossingAtOne, row.crossingAtZero, row.speedAtLowRating, row.speedAtHighRating, row.unitDivisor})
            PutFloat(out, value);
    }
    return out;
}

// ---------------------------------------------------------------- table

bool BallTrajectoryTable::LoadBytes(bool second, const char* file, const void* bytes, size_t size)
{
    TrajectoryFileReader reader(file, bytes, size);
    if (reader.Read(second ? m_Second : m_First))
        return true;
    GameLog::Error(reader.get_Error().c_str());
    return false;
}

bool BallTrajectoryTable::Load()
{
    bool loaded = true;
    const char* files[] = {kFirstFile, kSecondFile};
    for (int32_t i = 0; i < 2; ++i)
    {
        core::string bytes;
        if (!ResourceCache::get_Instance()->LoadTableBytes(files[i], bytes))
        {
            GameLog::ErrorFormat("{0}: the trajectory file is missing.", {sys::String::NewUTF8(files[i])});
            loaded = false;
            continue;
        }
        loaded = LoadBytes(i == 1, files[i], bytes.data(), bytes.size()) && loaded;
    }
    return loaded;
}

void BallTrajectoryTable::Clear()
{
    m_First.clear();
    m_Second.clear();
}

core::string BallTrajectoryTable::Describe() const
{
    return core::string("BallTrajectoryTable (") + std::to_string(m_First.size()).c_str() + " and " +
           std::to_string(m_Second.size()).c_str() + " rows)";
}

const TrajectoryRow* BallTrajectoryTable::TryFind(int32_t id, bool second)
{
    for (const TrajectoryRow& row : get_Instance()->GetRows(second))
        if (row.id == id)
            return &row;
    return nullptr;
}

const TrajectoryRow* BallTrajectoryTable::Find(int32_t id, bool second)
{
    const TrajectoryRow* row = TryFind(id, second);
    if (row == nullptr)
        GameLog::ErrorFormat("{0}: no {1} row for pitch type {2}.",
                             {sys::String::NewUTF8(get_Instance()->Describe().c_str()),
                              sys::String::NewUTF8(second ? "second-file" : "first-file"), sys::Box<int32_t>(id)});
    return row;
}
} // namespace game
