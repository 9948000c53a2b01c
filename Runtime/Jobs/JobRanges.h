#pragma once
// How many jobs a parallel loop over N items gets, which items each job
// handles, and the compaction of per-job output afterwards.

#include <cstdint>

// At most this many ranges are filled.
constexpr int kMaxJobRanges = 16;

// One job's share of the items. The third field is the number of ranges the
// split produced (the same in every range of one split).
struct JobRange
{
    int64_t startIndex;
    int64_t itemCount;
    int64_t rangeCount;
};

// min(16, 2 * workers + 2, ceil(items / minimumBatchSize)); 1 without
// workers. minimumBatchSize must be at least 1.
int JobComputeJobCount(int itemCount, int minimumBatchSize);
// The same, further limited to the worker count, and at least 1.
int JobComputeWorkerJobCount(int itemCount, int minimumBatchSize);
// Splits the items into at most jobCount (and at most 16) equal ranges, the
// last one shorter; returns the number of ranges.
int JobFillRanges(JobRange* ranges, int itemCount, int jobCount);
// JobFillRanges with JobComputeJobCount; ranges holds kMaxJobRanges entries.
int JobComputeRanges(JobRange* ranges, int itemCount, int minimumBatchSize);

// After a parallel-for whose job i wrote its results at the start of its own
// range and stored their number in the range's item count: the caller fills
// the gap after each range's results with elements taken from the back.
// Takes the last element of the last non-empty range above stopIndex and
// returns its index, or -1 when all ranges above stopIndex are empty.
int64_t JobRangesTakeLast(JobRange* ranges, int rangeCount, int stopIndex);
// One past the last element of the last non-empty range (0 when all are empty).
int64_t JobRangesGetCompactedEnd(const JobRange* ranges, int rangeCount);

// A block: the ranges one job handles.
struct JobBlock
{
    int64_t firstRange;
    int64_t rangeCount;
    int64_t reserved;
};

// Spreads requests of various sizes over blocks of a fixed number of items,
// one block per job. The caller owns the block array and sizes it for
// ceil(total items / capacity) blocks.
class JobBlockRangeBuilder
{
public:
    struct Added
    {
        int64_t firstRange;
        int64_t rangeCount;
    };

    // capacity: items per block, at least 1.
    JobBlockRangeBuilder(JobBlock* blocks, int64_t capacity) : m_Blocks(blocks), m_Capacity(capacity) {}

    // Appends the ranges of one request of itemCount items to `ranges`, and
    // the request's index to `requestIndices` once per range.
    Added Add(int64_t itemCount, JobRange* ranges, int64_t* requestIndices);

    int64_t GetBlockCount() const { return m_CurrentBlock + 1; }
    int64_t GetRequestCount() const { return m_RequestCounter; }

private:
    int64_t m_CurrentBlock = -1;
    // -1 makes the first request open block 0.
    int64_t m_ItemsInBlock = -1;
    int64_t m_RequestCounter = 0;
    JobBlock* m_Blocks;
    int64_t m_Capacity;
};
