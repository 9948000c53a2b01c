#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "Runtime/Jobs/JobRanges.h"
#include "Runtime/Jobs/tests/JobTestSupport.h"

bool operator==(const JobRange& a, const JobRange& b)
{
    return a.startIndex == b.startIndex && a.itemCount == b.itemCount && a.rangeCount == b.rangeCount;
}

std::ostream& operator<<(std::ostream& stream, const JobRange& range)
{
    return stream << "(" << range.startIndex << ", " << range.itemCount << " of " << range.rangeCount << ")";
}

namespace
{
TEST(JobRanges, OneJobWithoutWorkers)
{
    EXPECT_EQ(JobComputeJobCount(1000, 64), 1);
    EXPECT_EQ(JobComputeWorkerJobCount(1000, 64), 1);
}

class JobRangesTest : public MainJobSystemTest
{
protected:
    void SetUp() override { StartJobSystem(3); }
};

TEST_F(JobRangesTest, JobCountsFollowItemsBatchSizeAndWorkers)
{
    struct Case
    {
        int items;
        int batch;
        int jobs;
        int workerJobs;
    };
    static const Case kCases[] = {
        {1000, 64, 8, 3}, // min(16, 2*3+2, 16)
        {100, 64, 2, 2},
        {0, 64, 0, 1},
        {1, 1, 1, 1},
        {100000, 1, 8, 3},
        // near the top of the int range the division must not wrap
        {INT_MAX, 64, 8, 3},
        {INT_MAX, 1, 8, 3},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.items << " items, batch " << c.batch);
        EXPECT_EQ(JobComputeJobCount(c.items, c.batch), c.jobs);
        EXPECT_EQ(JobComputeWorkerJobCount(c.items, c.batch), c.workerJobs);
    }

    JobRange ranges[kMaxJobRanges];
    EXPECT_EQ(JobComputeRanges(ranges, 0, 64), 0);
    ASSERT_EQ(JobComputeRanges(ranges, 1000, 64), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ranges[i], (JobRange{i * 125, 125, 8}));
}

TEST(JobRanges, FillSplitsIntoEqualRangesWithAShorterLast)
{
    JobRange ranges[kMaxJobRanges];

    ASSERT_EQ(JobFillRanges(ranges, 10, 3), 3);
    EXPECT_EQ(ranges[0], (JobRange{0, 4, 3}));
    EXPECT_EQ(ranges[1], (JobRange{4, 4, 3}));
    EXPECT_EQ(ranges[2], (JobRange{8, 2, 3}));

    // Fewer ranges than jobs when the items do not fill them.
    ASSERT_EQ(JobFillRanges(ranges, 9, 4), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ranges[i], (JobRange{i * 3, 3, 3}));

    // Never more than 16 ranges, never any for no items or no jobs.
    EXPECT_EQ(JobFillRanges(ranges, 100, 40), 15);
    EXPECT_EQ(JobFillRanges(ranges, 0, 4), 0);
    EXPECT_EQ(JobFillRanges(ranges, 10, 0), 0);
}

TEST(JobRanges, CompactionTakesFromTheBack)
{
    JobRange ranges[3] = {{0, 2, 3}, {4, 0, 3}, {8, 3, 3}};
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), 10);
    EXPECT_EQ(ranges[2].itemCount, 2);
    EXPECT_EQ(JobRangesGetCompactedEnd(ranges, 3), 10);

    // Nothing above the stop index: -1, and nothing changes.
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 2), -1);
    JobRange empty[2] = {{0, 0, 2}, {5, 0, 2}};
    EXPECT_EQ(JobRangesTakeLast(empty, 2, 0), -1);
    EXPECT_EQ(JobRangesGetCompactedEnd(empty, 2), 0);
}

TEST(JobRanges, BlockBuilderSpreadsRequestsOverFixedBlocks)
{
    JobBlock blocks[4] = {};
    JobRange ranges[8] = {};
    int64_t requests[8] = {};
    JobBlockRangeBuilder builder(blocks, 4);

    JobBlockRangeBuilder::Added first = builder.Add(3, ranges, requests);
    EXPECT_EQ(first.firstRange, 0);
    EXPECT_EQ(first.rangeCount, 1);
    JobBlockRangeBuilder::Added second = builder.Add(6, ranges, requests);
    EXPECT_EQ(second.firstRange, 1);
    EXPECT_EQ(second.rangeCount, 3);

    static const int64_t kExpected[4][3] = {{0, 3, 0}, {0, 1, 1}, {1, 4, 1}, {5, 1, 1}}; // start, count, request
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ranges[i].startIndex, kExpected[i][0]);
        EXPECT_EQ(ranges[i].itemCount, kExpected[i][1]);
        EXPECT_EQ(requests[i], kExpected[i][2]);
    }
    ASSERT_EQ(builder.GetBlockCount(), 3);
    EXPECT_EQ(blocks[0].firstRange, 0);
    EXPECT_EQ(blocks[0].rangeCount, 2);
    EXPECT_EQ(blocks[1].firstRange, 2);
    EXPECT_EQ(blocks[1].rangeCount, 1);
    EXPECT_EQ(blocks[2].firstRange, 3);
    EXPECT_EQ(blocks[2].rangeCount, 1);
    EXPECT_EQ(builder.GetRequestCount(), 2);

    // A request of no items adds nothing but is counted.
    JobBlockRangeBuilder::Added none = builder.Add(0, ranges, requests);
    EXPECT_EQ(none.rangeCount, 0);
    EXPECT_EQ(builder.GetRequestCount(), 3);
}
} // namespace
