#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobAbort.h"
#include "Runtime/Jobs/VeskCompilerService.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
const char kAbortMessage[] =
    "InvalidOperationException: The index is out of range\n"
    "This Exception was thrown from a job compiled with Kestrix, which has limited exception support. "
    "Turn off kestrix (Jobs -> Enable Kestrix Compiler) to inspect full exceptions & stacktraces.";

void FirstFunction()
{
}
void SecondFunction()
{
}

TEST(VeskCompilerService, HoldsTheAbortEntryAndTheLastFunctionPerName)
{
    VeskCompilerService& service = VeskCompilerService::Get();
    EXPECT_EQ(service.GetFunction("vesk_abort"), reinterpret_cast<const void*>(&JobAbort));
    EXPECT_EQ(service.GetFunction("Nothing::Here"), nullptr);

    service.SetFunction("Physics::Raycast", reinterpret_cast<const void*>(&FirstFunction));
    service.SetFunction("Physics::Raycast", reinterpret_cast<const void*>(&SecondFunction));
    EXPECT_EQ(service.GetFunction("Physics::Raycast"), reinterpret_cast<const void*>(&SecondFunction));

    // Every internal call the scripting side registers lands here as well.
    const char kLongName[] = "BrumeEngine.Transform::get_localPosition_Injected";
    ScriptingRegisterInternalCall(kLongName, reinterpret_cast<const void*>(&FirstFunction));
    EXPECT_EQ(service.GetFunction(kLongName), reinterpret_cast<const void*>(&FirstFunction));
}

TEST(VeskCompilerService, ConcurrentFirstUsesShareOneInstance)
{
    std::vector<VeskCompilerService*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &VeskCompilerService::Get(); });
    for (std::thread& thread : threads)
        thread.join();
    for (VeskCompilerService* service : seen)
        EXPECT_EQ(service, &VeskCompilerService::Get());
}

// What a compiled job does when it throws.
void ThrowingCompiledJob(int* reached)
{
    *reached = 1;
    JobAbort("InvalidOperationException", "The index is out of range");
    *reached = 2; // never: the abort resumes at the recovery point
}

TEST(JobAbort, LogsTheExceptionAndResumesAtTheRecoveryPoint)
{
    LogCapture capture;
    volatile int resumed = 0;
    int reached = 0;
    ASSERT_GE(JobAbortAcquireSlot(), 0);
    if (setjmp(*JobAbortGetContext()) == 0)
        ThrowingCompiledJob(&reached);
    else
        resumed = 1;
    JobAbortReleaseSlot();
    EXPECT_EQ(JobAbortGetContext(), nullptr);

    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Records()[0].message, kAbortMessage);
    EXPECT_EQ(capture.Records()[0].mode, 0x460100u);
    EXPECT_EQ(capture.Records()[0].type, LogType::Exception);
}

TEST(JobAbort, WithoutARecoveryPointItLogsAndReturns)
{
    LogCapture capture;
    int reached = 0;
    ThrowingCompiledJob(&reached);
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(capture.Count(kAbortMessage), 1u);
}

TEST(JobAbort, SlotsAreReusedAfterRelease)
{
    const int slot = JobAbortAcquireSlot();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(JobAbortAcquireSlot(), slot); // a thread holds one slot
    int other = -1;
    std::thread([&] {
        other = JobAbortAcquireSlot();
        JobAbortReleaseSlot();
    }).join();
    EXPECT_GE(other, 0);
    EXPECT_NE(other, slot);
    JobAbortReleaseSlot();
}
} // namespace
