#pragma once
// Shared by the job tests: a main job system per test and a gate that holds
// a job until the test lets it go.

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>

#include "Runtime/Jobs/JobSystem.h"

// Creates the main instance with the worker count of the test parameter (or
// the one given) and takes it down again.
class MainJobSystemTest : public ::testing::Test
{
protected:
    void StartJobSystem(int32_t workers) { JobSystem::Create("Test Job System", "Worker Thread", workers); }
    void TearDown() override { JobSystem::DestroyDefault(); }
};

class MainJobSystemWorkersTest : public MainJobSystemTest, public ::testing::WithParamInterface<int32_t>
{
protected:
    void SetUp() override { StartJobSystem(GetParam()); }
};

// A job function: adds one to the std::atomic<int> it is given.
inline void Increment(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<int> waiting{0};

    // A job function: blocks its worker until the gate opens.
    static void Hold(void* gate)
    {
        Gate* self = static_cast<Gate*>(gate);
        self->waiting.fetch_add(1);
        while (!self->open.load())
            sched_yield();
    }
    void Open() { open.store(true); }
    void WaitUntilHeld(int count = 1) const
    {
        while (waiting.load() < count)
            sched_yield();
    }
};
