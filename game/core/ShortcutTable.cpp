#include "game/core/ShortcutTable.h"

#include <map>
#include <memory>

#include "game/core/SceneLoader.h"
#include "game/core/base/AppHooks.h"
#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
std::unique_ptr<std::map<int32_t, std::unique_ptr<Shortcut>>> g_Table;

struct SceneRow
{
    int32_t linkId, scene, page;
};
constexpr SceneRow kSceneRows[] = {
    {1000, 6, 3},  {1101, 6, 4},  {1102, 6, 5},  {1103, 6, 6},  {1104, 6, 6},  {1105, 6, 7},  {1106, 6, 7},
    {1107, 6, 7},  {1151, 6, 15}, {1152, 6, 16}, {1153, 6, 17}, {1154, 6, 18}, {1201, 6, 9},  {1202, 6, 11},
    {1203, 6, 13}, {1204, 6, 10}, {1205, 6, 12}, {1251, 6, 8},  {1252, 6, 14}, {1301, 6, 24}, {1311, 6, 20},
    {1321, 6, 19}, {2101, 7, 1},  {2201, 7, 2},  {2301, 7, 3},  {3101, 9, 6},  {3201, 9, 1},  {4000, 10, 0},
    {5000, 11, 1}, {5001, 11, 2},
};
struct ScreenRow
{
    int32_t linkId, kind, value;
};
constexpr ScreenRow kScreenRows[] = {
    {9401, 17, 0},  {9402, 17, 1},  {9403, 17, 2}, {9404, 17, 3}, {9001, 125, 1}, {9002, 125, 2},
    {9003, 125, 3}, {9101, 18, 0},  {9102, 18, 1}, {9201, 55, 0}, {9202, 55, 1},  {9203, 55, 2},
    {9301, 23, 0},  {9302, 23, 1},  {9303, 23, 2}, {9304, 23, 3},
};
} // namespace

void SceneShortcut::Run() const
{
    HookHidePanels();
    if (m_HasExtras)
        SceneLoader::LoadSceneWithExtras(m_Scene, m_Page, m_Extras[0], m_Extras[1], m_Extras[2], true);
    else
        SceneLoader::LoadSceneWithParam(m_Scene, m_Page, true);
}

void ScreenShortcut::Run() const
{
    HookHidePanels();
    switch (m_Kind)
    {
        case 17:
        case 18:
        case 23:
        case 55:
            HookOpenFeatureScreen(m_Kind, 0, m_Value, 0);
            break;
        case 125:
            HookOpenFeatureScreen(m_Kind, 0, m_Value, m_Extra);
            break;
        case 56:
            HookOpenFeatureScreen(m_Kind, 1, m_Value, 0);
            break;
        case 58:
            HookOpenFeatureScreen(m_Kind, 2, m_Value, 0);
            break;
        default:
            break;
    }
}

void ShortcutTable::Create()
{
    g_Table = std::make_unique<std::map<int32_t, std::unique_ptr<Shortcut>>>();
}

void ShortcutTable::RegisterAll()
{
    for (const SceneRow& row : kSceneRows)
        Register(row.linkId, new SceneShortcut(row.scene, row.page));
    for (const ScreenRow& row : kScreenRows)
        Register(row.linkId, new ScreenShortcut(row.kind, row.value));
}

void ShortcutTable::Register(int32_t linkId, Shortcut* shortcut)
{
    std::unique_ptr<Shortcut> owned(shortcut);
    if (g_Table == nullptr)
        Create();
    if (!g_Table->emplace(linkId, std::move(owned)).second)
        sys::RaiseNew("System", "ArgumentException", "An item with the same key has already been added.");
}

void ShortcutTable::Clear()
{
    if (g_Table != nullptr)
        g_Table->clear();
}

const Shortcut* ShortcutTable::Find(int32_t linkId)
{
    if (g_Table == nullptr)
        return nullptr;
    auto found = g_Table->find(linkId);
    return found != g_Table->end() ? found->second.get() : nullptr;
}

int32_t ShortcutTable::Count()
{
    return g_Table != nullptr ? static_cast<int32_t>(g_Table->size()) : 0;
}

void ShortcutTable::Run(int32_t linkId)
{
    const Shortcut* shortcut = Find(linkId);
    if (shortcut == nullptr)
    {
        GameLog::ErrorFormat("No shortcut for link {0}", {sys::Box<int32_t>(linkId)});
        return;
    }
    shortcut->Run();
}
} // namespace game
