#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/data/MasterTableRegistry.h"
#include "game/data/TableReader.h"

namespace
{
// A table of (id, value) rows read from fixed bytes; a short row raises
// from the column access.
class PairTable : public game::IMasterTable
{
public:
    PairTable(const char* name, std::string bytes) : m_Name(name), m_Bytes(std::move(bytes)) {}
    core::string GetSummary() const override
    {
        core::string summary(m_Name.c_str());
        summary += " (";
        summary += std::to_string(rows.size()).c_str();
        summary += " rows)";
        return summary;
    }
    bool Load() override
    {
        ++loads;
        game::TableReader reader;
        if (!reader.OpenBytes(m_Bytes.data(), m_Bytes.size()))
            return false;
        dynamic_array<core::string> fields;
        while (reader.ReadRow(fields))
            rows.push_back({game::TableField::ToInt32(game::TableField::Column(fields, 0)),
                            game::TableField::ToInt32(game::TableField::Column(fields, 1))});
        return true;
    }
    void Clear() override { rows.clear(); }

    std::vector<std::pair<int32_t, int32_t>> rows;
    int loads = 0;

private:
    std::string m_Name;
    std::string m_Bytes;
};

std::vector<std::pair<int32_t, std::string>> Log()
{
    std::vector<std::pair<int32_t, std::string>> log;
    for (const game::GLog& record : *game::GameLogBuffer::get_Instance()->get_Records())
        log.emplace_back(record.level, record.text.c_str());
    return log;
}
} // namespace

TEST(MasterTableRegistry, ATableThatRaisesFailsAloneAndReloadsIntoTheSameManagers)
{
    game::GameLogBuffer::get_Instance()->Clear();
    game::MasterTableRegistry* registry = game::MasterTableRegistry::get_Instance();
    PairTable first("First", "1,10\n2,20\n"), second("Second", "1,1\n2,2\n3,3\n4\n5,5\n"), third("Third", "9,90\n");
    EXPECT_FALSE(registry->HasTables());
    EXPECT_FALSE(registry->Register(nullptr));
    for (PairTable* table : {&first, &second, &third})
        EXPECT_TRUE(registry->Register(table));
    EXPECT_FALSE(registry->Register(&second));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].first, game::kGameLogError);
    EXPECT_NE(Log()[0].second.find("Second"), std::string::npos);
    EXPECT_EQ(registry->get_Tables()->Count(), 3);

    game::GameLogBuffer::get_Instance()->Clear();
    EXPECT_TRUE(registry->LoadAll());
    EXPECT_EQ(first.rows.size(), 2u);
    EXPECT_EQ(second.rows.size(), 3u); // the rows before the short row stay
    EXPECT_EQ(third.rows.size(), 1u);
    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, game::kGameLogInfo);
    EXPECT_NE(log[0].second.find("First (2 rows)"), std::string::npos);
    EXPECT_EQ(log[1].first, game::kGameLogError);
    EXPECT_NE(log[1].second.find("Second"), std::string::npos);
    EXPECT_NE(log[1].second.find("IndexOutOfRangeException"), std::string::npos);
    EXPECT_EQ(log[2].first, game::kGameLogInfo);

    // Clear then register and load again into the same managers.
    registry->ClearAll();
    EXPECT_FALSE(registry->HasTables());
    EXPECT_TRUE(first.rows.empty());
    EXPECT_TRUE(registry->Register(&first));
    registry->LoadAll();
    EXPECT_EQ(first.rows.size(), 2u);
    EXPECT_EQ(first.loads, 2);
    EXPECT_NE(std::string(registry->GetSummary().c_str()).find('1'), std::string::npos);
    registry->ClearAll();
    game::GameLogBuffer::get_Instance()->Clear();
}
