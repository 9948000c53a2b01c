#include "game/match/fielding/FieldTuning.h"

#include <array>

#include "game/core/MatchValueTables.h"

namespace game
{
namespace
{
struct Entry
{
    int32_t index;
    float value;
};

constexpr Entry kGiven[] = {
    {0, 0.15f},   {1, 0.8f},    {2, 0.1f},    {7, 0.4f},    {8, 9.0f},    {9, 9.0f},    {10, 18.8f},  {11, 3.0f},
    {12, 30.0f},  {13, 30.0f},  {15, 5.0f},   {16, 2.5f},   {17, 3.0f},   {22, 0.1f},   {23, 0.5f},   {24, 0.1f},
    {25, 0.15f},  {26, 0.4f},   {27, 0.4f},   {28, 0.7f},   {29, 0.5f},   {30, 1.0f},   {31, 0.45f},  {32, 15.0f},
    {33, 40.0f},  {38, 0.5f},   {43, 0.25f},  {44, 0.1f},   {46, 10.0f},  {47, 0.3f},   {48, 0.8f},   {51, 2.0f},
    {52, 1.2f},   {53, 40.0f},  {54, 50.0f},  {55, 0.7f},   {56, 1.5f},   {60, 2.0f},   {61, 0.75f},  {62, 75.0f},
    {63, 150.0f}, {64, 225.0f}, {65, 40.0f},  {66, 70.0f},  {67, 0.05f},  {68, 0.15f},  {71, 0.95f},  {72, 30.0f},
    {73, 100.0f}, {74, 1.0f},   {75, 10.0f},  {80, 3.0f},   {82, 0.6f},   {83, 1.5f},   {84, 1.0f},   {85, 4.0f},
    {86, 3.0f},   {87, 10.0f},  {89, 2.5f},   {90, 3.0f},   {91, 2.5f},   {92, 1.0f},   {93, 0.3f},   {94, 1.0f},
    {95, 2.5f},   {96, 0.5f},   {97, 2.0f},   {98, 1.5f},   {100, 0.5f},  {101, 1.25f}, {102, 0.8f},  {103, 5.0f},
    {104, 1.0f},  {105, 0.5f},  {106, 0.4f},  {109, 1.0f},  {110, 20.0f}, {111, 30.0f}, {112, 55.0f}, {113, 20.0f},
    {114, 2.25f},
};

std::array<float, FieldTuning::kCount> Build()
{
    std::array<float, FieldTuning::kCount> values{};
    for (const Entry& entry : kGiven)
        values[static_cast<size_t>(entry.index)] = entry.value;
    return values;
}
} // namespace

float FieldTuning::Get(int32_t index)
{
    static const std::array<float, kCount> s_Values = Build();
    if (index < 0 || index >= kCount)
    {
        LogValueListMiss("FieldTuning", index);
        return 0.0f;
    }
    return s_Values[static_cast<size_t>(index)];
}
} // namespace game
