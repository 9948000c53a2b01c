// Filling the start-up option store: a "boot.config" of N "keyI=I" lines and
// N distinct launch keys each with a value, against the same keys put in a
// std::unordered_map of lower-cased names beside a vector of first
// appearances. The time per key must stay flat as N grows (the store was
// quadratic); the summary in PlayerLoopBenchmark.cpp prints both ratios.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Misc/BootConfigData.h"

namespace
{
void KeyCounts(benchmark::internal::Benchmark* b)
{
    b->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

std::string MakeText(int keys)
{
    std::string text;
    for (int i = 0; i < keys; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    return text;
}

struct Arguments
{
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

Arguments MakeArguments(int keys)
{
    Arguments arguments;
    for (int i = 0; i < keys; ++i)
    {
        // Appended rather than added: g++ 12 warns falsely on "-" + string.
        arguments.texts.emplace_back("-arg").append(std::to_string(i));
        arguments.texts.emplace_back("v").append(std::to_string(i));
    }
    for (const std::string& text : arguments.texts)
        arguments.pointers.push_back(text.c_str());
    return arguments;
}

// The peer: keys compared without case through lower-cased copies, values
// appended per key, first appearances kept in order.
struct PlainStore
{
    std::unordered_map<std::string, std::vector<std::string>> values;
    std::vector<const std::string*> order;

    std::vector<std::string>& Key(const char* begin, size_t length)
    {
        std::string name(begin, length);
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto [it, added] = values.try_emplace(std::move(name));
        if (added)
            order.push_back(&it->first);
        return it->second;
    }
};

// Times `fill` (one whole store filled, its key count answered) per key.
template <class Fill>
void TimePerKey(benchmark::State& state, Fill fill)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fill());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_BootConfigText(benchmark::State& state)
{
    const std::string text = MakeText(int(state.range(0)));
    TimePerKey(state, [&] {
        BootConfigData store;
        store.InitFromText(nullptr, 0, text.c_str());
        return store.KeyCount();
    });
}
BENCHMARK(BM_BootConfigText)->Apply(KeyCounts);

void BM_PlainMapText(benchmark::State& state)
{
    const std::string text = MakeText(int(state.range(0)));
    TimePerKey(state, [&] {
        PlainStore store;
        // The same line split as the store's, without its blank trimming.
        for (const char* p = text.c_str(); *p != '\0';)
        {
            const char* key = p;
            while (*p != '=')
                ++p;
            std::vector<std::string>& values = store.Key(key, size_t(p - key));
            const char* value = ++p;
            while (*p != '\n')
                ++p;
            values.emplace_back(value, size_t(p - value));
            ++p;
        }
        return store.order.size();
    });
}
BENCHMARK(BM_PlainMapText)->Apply(KeyCounts);

void BM_BootConfigArguments(benchmark::State& state)
{
    const Arguments arguments = MakeArguments(int(state.range(0)));
    TimePerKey(state, [&] {
        BootConfigData store;
        store.InitFromArgv(arguments.pointers.data(), int(arguments.pointers.size()));
        return store.KeyCount();
    });
}
BENCHMARK(BM_BootConfigArguments)->Apply(KeyCounts);

void BM_PlainMapArguments(benchmark::State& state)
{
    const Arguments arguments = MakeArguments(int(state.range(0)));
    TimePerKey(state, [&] {
        PlainStore store;
        std::vector<std::string>* current = nullptr;
        for (const char* argument : arguments.pointers)
        {
            if (argument[0] == '-')
            {
                current = &store.Key(argument + 1, std::char_traits<char>::length(argument + 1));
                current->clear();
                continue;
            }
            if (current == nullptr)
                current = &store.Key("", 0);
            current->emplace_back(argument);
        }
        return store.order.size();
    });
}
BENCHMARK(BM_PlainMapArguments)->Apply(KeyCounts);
} // namespace
