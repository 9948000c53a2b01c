#include "game/match/fielding/FieldManager.h"

namespace game
{
FieldActor* FieldManager::OccupyBaseSlot(int32_t slot)
{
    if (slot < 10 || slot > 13)
        return nullptr;
    std::unique_ptr<FieldActor>& runner = m_Runners[static_cast<size_t>(slot - 10)];
    runner = std::make_unique<FieldActor>(slot);
    return runner.get();
}

void FieldManager::ClearBaseSlot(int32_t slot)
{
    if (slot >= 10 && slot <= 13)
        m_Runners[static_cast<size_t>(slot - 10)].reset();
}

int32_t FieldManager::CountRunners(int32_t kind) const
{
    int32_t count = 0;
    for (int32_t slot = 10; slot <= 13; ++slot)
    {
        const FieldActor* runner = GetBaseSlot(slot);
        if (runner == nullptr)
            continue;
        if ((kind == 1 && slot >= 11 && !runner->Out && !runner->Scored) || (kind == 3 && runner->Out) ||
            (kind == 4 && runner->Scored))
            ++count;
    }
    return count;
}

int32_t FieldManager::GetBaseOccupancy() const
{
    const bool first = GetBaseSlot(11) != nullptr;
    const bool second = GetBaseSlot(12) != nullptr;
    const bool third = GetBaseSlot(13) != nullptr;
    if (first && second && third)
        return 7;
    if (second && third)
        return 6;
    if (first && third)
        return 5;
    if (first && second)
        return 4;
    return third ? 3 : second ? 2 : first ? 1 : 0;
}

void FieldManager::Reset()
{
    m_PlayInfo = FieldPlayInfo();
    for (std::unique_ptr<FieldActor>& runner : m_Runners)
        runner.reset();
    ActorCommands.clear();
    BaseCommands.clear();
    ClearedPositions.clear();
    for (const void*& linked : ActorTable)
        linked = nullptr;
    Paused = false;
    CatcherParameters.clear();
    CommandTarget = BrumeEngine::Vector3();
    Containers = MatchContainers();
    Relay = EventRelay();
}
} // namespace game
