#include "Runtime/Jobs/JobRanges.h"

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"

int JobComputeJobCount(int itemCount, int minimumBatchSize)
{
    BRUME_ASSERT(minimumBatchSize >= 1);
    const int workers = GetJobWorkerCount();
    if (workers == 0)
        return 1;
    // 64-bit: item counts near the top of the int range must not wrap.
    const int64_t batchSize = minimumBatchSize >= 1 ? minimumBatchSize : 1;
    int64_t count = (int64_t(itemCount) + batchSize - 1) / batchSize;
    if (count > kMaxJobRanges)
        count = kMaxJobRanges;
    if (count > 2 * int64_t(workers) + 2)
        count = 2 * int64_t(workers) + 2;
    return int(count);
}

int JobComputeWorkerJobCount(int itemCount, int minimumBatchSize)
{
    int count = JobComputeJobCount(itemCount, minimumBatchSize);
    const int workers = GetJobWorkerCount();
    if (count > workers)
        count = workers;
    return count < 1 ? 1 : count;
}

int JobFillRanges(JobRange* ranges, int itemCount, int jobCount)
{
    if (itemCount <= 0 || jobCount <= 0)
        return 0;
    if (jobCount > kMaxJobRanges)
        jobCount = kMaxJobRanges;
    const int64_t perJob = (int64_t(itemCount) + jobCount - 1) / jobCount;
    const int64_t rangeCount = (itemCount + perJob - 1) / perJob;
    for (int64_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].startIndex = i * perJob;
        ranges[i].itemCount = i + 1 < rangeCount ? perJob : itemCount - (rangeCount - 1) * perJob;
        ranges[i].rangeCount = rangeCount;
    }
    return int(rangeCount);
}

int JobComputeRanges(JobRange* ranges, int itemCount, int minimumBatchSize)
{
    return JobFillRanges(ranges, itemCount, JobComputeJobCount(itemCount, minimumBatchSize));
}

int64_t JobRangesTakeLast(JobRange* ranges, int rangeCount, int stopIndex)
{
    for (int i = rangeCount - 1; i > stopIndex; --i)
    {
        if (ranges[i].itemCount > 0)
        {
            --ranges[i].itemCount;
            return ranges[i].startIndex + ranges[i].itemCount;
        }
    }
    return -1;
}

int64_t JobRangesGetCompactedEnd(const JobRange* ranges, int rangeCount)
{
    for (int i = rangeCount - 1; i >= 0; --i)
    {
        if (ranges[i].itemCount > 0)
            return ranges[i].startIndex + ranges[i].itemCount;
    }
    return 0;
}

JobBlockRangeBuilder::Added JobBlockRangeBuilder::Add(int64_t itemCount, JobRange* ranges, int64_t* requestIndices)
{
    BRUME_ASSERT(m_Capacity >= 1);
    Added added{0, 0};
    if (m_CurrentBlock >= 0)
        added.firstRange = m_Blocks[m_CurrentBlock].firstRange + m_Blocks[m_CurrentBlock].rangeCount;
    int64_t start = 0;
    while (start < itemCount && m_Capacity >= 1)
    {
        if (m_ItemsInBlock < 0 || m_ItemsInBlock >= m_Capacity)
        {
            const int64_t rangesSoFar =
                m_CurrentBlock >= 0 ? m_Blocks[m_CurrentBlock].firstRange + m_Blocks[m_CurrentBlock].rangeCount : 0;
            ++m_CurrentBlock;
            m_Blocks[m_CurrentBlock] = JobBlock{rangesSoFar, 0, 0};
            m_ItemsInBlock = 0;
        }
        JobBlock& block = m_Blocks[m_CurrentBlock];
        const int64_t room = m_Capacity - m_ItemsInBlock;
        const int64_t count = room < itemCount - start ? room : itemCount - start;
        const int64_t rangeIndex = block.firstRange + block.rangeCount;
        ranges[rangeIndex] = JobRange{start, count, 0};
        requestIndices[rangeIndex] = m_RequestCounter;
        ++block.rangeCount;
        ++added.rangeCount;
        m_ItemsInBlock += count;
        start += count;
    }
    ++m_RequestCounter;
    return added;
}
