#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Profiler/ProfilerMarkerRegistry.h"
#include "Runtime/Profiler/ProfilerMarkers.h"
#include "Runtime/Profiler/TimeHelper.h"

namespace
{
TEST(TimeHelper, TicksToNanoseconds)
{
    struct Case
    {
        uint64_t ticks;
        Timebase timebase;
        uint64_t nanoseconds;
    };
    static const Case kCases[] = {
        {0, {125, 3}, 0},
        {3, {125, 3}, 125},
        {1, {125, 3}, 41}, // integer division after the multiplication
        {5, {1, 0}, 0},    // no timebase
        // would overflow 64 bits if multiplied in 64-bit arithmetic
        {UINT64_MAX / 2, {125, 125}, UINT64_MAX / 2},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(TicksToNanoseconds(c.ticks, c.timebase), c.nanoseconds);
    }
    const uint64_t before = MonotonicTicks();
    EXPECT_GE(MonotonicTicks(), before);
    EXPECT_EQ(TicksToNanoseconds(1000), 1000u);
}

TEST(ProfilerMarkers, CategoriesAndDeclaredMarkers)
{
    EXPECT_STREQ(GetCategoryName(0), "Render");
    EXPECT_STREQ(GetCategoryName(22), "Internal");
    EXPECT_STREQ(GetCategoryName(26), "Build Interface");
    EXPECT_EQ(GetCategoryColor(22), 0xbf646464u);
    EXPECT_EQ(GetCategoryColor(0), 0xff059e7bu);

    // No registry in this system: markers keep id -1 and plug-ins are refused.
    ASSERT_EQ(GetMarkerRegistry(), nullptr);
    EXPECT_STREQ(g_FrameTimeMarker.name, "FrameTime");
    EXPECT_EQ(g_FrameTimeMarker.category, kProfilerCategoryInternal);
    EXPECT_EQ(g_FrameTimeMarker.flags, 8);
    EXPECT_EQ(g_FrameTimeMarker.id, -1);
    EXPECT_EQ(g_CollectGPUSamplesMarker.category, kProfilerCategoryOverhead);
    EXPECT_EQ(ProfilerAddMarkerCreatedCallback([](const ProfilerMarkerDesc&, void*) {}, nullptr), -1);
}

std::vector<std::string> g_Created;
void RecordCreated(const ProfilerMarkerDesc& desc, void*)
{
    g_Created.push_back(std::string(desc.name) + "/" + desc.categoryName);
}

TEST(ProfilerMarkerRegistry, IdsReuseAndCallbacks)
{
    ProfilerMarkerRegistry* registry = CreateMarkerRegistry();
    ASSERT_NE(registry, nullptr);
    // The engine's markers were registered in declaration order.
    EXPECT_EQ(g_FrameTimeMarker.id, 1);
    EXPECT_EQ(registry->GetMarker(1), &g_FrameTimeMarker);

    g_Created.clear();
    EXPECT_EQ(ProfilerAddMarkerCreatedCallback(&RecordCreated, nullptr), 0);
    EXPECT_EQ(g_Created.size(), size_t(registry->GetMarkerCount())) << "told about every existing marker";

    g_Created.clear();
    ProfilerMarker first, second, otherCategory;
    DeclareMarker(&first, 5, "Physics.Step", 0);
    DeclareMarker(&otherCategory, 6, "Physics.Step", 0);
    second = first;
    registry->RegisterMarker(&second, false, true);
    EXPECT_EQ(second.id, first.id);
    EXPECT_NE(otherCategory.id, first.id);
    EXPECT_EQ(g_Created, (std::vector<std::string>{"Physics.Step/Physics", "Physics.Step/Animation"}));

    // Removal takes the first matching entry only.
    EXPECT_EQ(ProfilerRemoveMarkerCreatedCallback(&RecordCreated, nullptr), 0);
    g_Created.clear();
    ProfilerMarker later;
    DeclareMarker(&later, 0, "Later", 0);
    EXPECT_TRUE(g_Created.empty());

    int categories = 0;
    registry->AddCategoryCallback([](uint16_t, void* count) { ++*static_cast<int*>(count); }, &categories);
    EXPECT_EQ(categories, kProfilerCategoryCount);

    ProfilerMarkerEventCallbackNode a{}, b{};
    registry->AddMarkerEventCallback(&a, first.callbacks);
    registry->AddMarkerEventCallback(&b, first.callbacks);
    EXPECT_EQ(first.callbacks, &b);
    registry->RemoveMarkerEventCallback(&b, first.callbacks);
    EXPECT_EQ(first.callbacks, &a);

    int frames = 0;
    auto countFrame = [](void* count) { ++*static_cast<int*>(count); };
    registry->AddFrameCallback(countFrame, &frames);
    registry->InvokeFrameCallbacks();
    registry->RemoveFrameCallback(countFrame, &frames);
    registry->InvokeFrameCallbacks();
    EXPECT_EQ(frames, 1);

    DestroyMarkerRegistry();
    EXPECT_EQ(GetMarkerRegistry(), nullptr);
    EXPECT_EQ(g_FrameTimeMarker.id, -1);
    // The stack markers leave the process-wide list with their storage.
    for (ProfilerMarker* marker : {&first, &otherCategory, &later})
        UndeclareMarker(marker);
    for (ProfilerMarker* marker = GetDeclaredMarkers(); marker != nullptr; marker = marker->next)
        EXPECT_EQ(marker->flags, 8) << marker->name << " is not one of the engine's markers";
}

// A marker-created callback may register markers itself: the callbacks run
// outside the registry's locks (they deadlocked), and each callback still
// hears of each marker once.
TEST(ProfilerMarkerRegistry, CallbacksMayRegisterMarkers)
{
    struct Listener
    {
        ProfilerMarkerRegistry* registry;
        const char* trigger;       // registering `added` when told of this one
        ProfilerMarker* added;
        std::vector<std::string> heard;
    };
    auto listen = [](const ProfilerMarkerDesc& desc, void* data) {
        Listener& listener = *static_cast<Listener*>(data);
        listener.heard.push_back(desc.name);
        if (strcmp(desc.name, listener.trigger) == 0)
            listener.registry->RegisterMarker(listener.added, false, false);
    };

    ProfilerMarkerRegistry registry(kMemProfiler);
    ProfilerMarker outer{}, inner{}, replayed{};
    outer.name = "Outer";
    inner.name = "Inner";
    replayed.name = "Replayed";
    Listener first{&registry, "Outer", &inner, {}};
    registry.AddMarkerCallback(listen, &first);
    registry.RegisterMarker(&outer, false, false);
    EXPECT_EQ(inner.id, 2);

    // Added later, it registers a marker from the replay of the existing ones.
    Listener second{&registry, "Outer", &replayed, {}};
    registry.AddMarkerCallback(listen, &second);
    EXPECT_EQ(replayed.id, 3);
    EXPECT_EQ(first.heard, (std::vector<std::string>{"Outer", "Inner", "Replayed"}));
    EXPECT_EQ(second.heard, (std::vector<std::string>{"Outer", "Replayed", "Inner"}));
}
// A callback added while another thread registers markers hears of every
// marker exactly once: from the replay of the existing ones or from the
// registration, never from both.
TEST(ProfilerMarkerRegistry, CallbackAddedDuringRegistrationHearsEachMarkerOnce)
{
    constexpr int kMaxMarkers = 20000;
    constexpr int kListeners = 400;
    ProfilerMarkerRegistry registry(kMemProfiler);
    std::vector<ProfilerMarker> markers(kMaxMarkers);
    std::vector<std::atomic<int>> heard(kListeners);
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::thread registering([&] {
        for (int i = 0; i < kMaxMarkers && !stop.load(); ++i)
        {
            markers[i].name = "Stress";
            registry.RegisterMarker(&markers[i], false, false);
            started.store(true);
        }
    });
    while (!started.load())
    {
    }
    for (std::atomic<int>& count : heard)
        registry.AddMarkerCallback([](const ProfilerMarkerDesc&, void* count) { ++*static_cast<std::atomic<int>*>(count); },
                                   &count);
    stop.store(true);
    registering.join();
    const int registered = registry.GetMarkerCount();
    for (int listener = 0; listener < kListeners; ++listener)
        ASSERT_EQ(heard[listener].load(), registered) << "listener " << listener;
}
} // namespace
