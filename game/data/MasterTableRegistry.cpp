#include "game/data/MasterTableRegistry.h"

#include <exception>
#include <string>

#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
sys::String* Text(const core::string& text)
{
    return sys::String::NewUTF8(text.c_str());
}
} // namespace

bool MasterTableRegistry::Register(IMasterTable* table)
{
    if (table == nullptr)
        return false;
    if (m_Tables->Contains(table))
    {
        GameLog::ErrorFormat("The master table {0} is registered already.", {Text(table->GetSummary())});
        return false;
    }
    m_Tables->Add(table);
    return true;
}

bool MasterTableRegistry::LoadAll()
{
    for (int32_t i = 0; i < m_Tables->Count(); ++i)
    {
        IMasterTable* table = (*m_Tables)[i];
        // Tables may come from downloaded data: a table that raises fails
        // alone, and the others still load.
        core::string failure;
        bool loaded = false;
        try
        {
            loaded = table->Load();
        }
        catch (const sys::ScriptException& e)
        {
            failure = ExceptionText(e.Get());
        }
        catch (const std::exception& e)
        {
            failure = e.what();
        }
        const core::string summary = table->GetSummary();
        if (loaded)
            GameLog::InfoFormat("Loaded master table {0}.", {Text(summary)});
        else if (failure.empty())
            GameLog::ErrorFormat("Could not load master table {0}.", {Text(summary)});
        else
            GameLog::ErrorFormat("Could not load master table {0}: {1}", {Text(summary), Text(failure)});
    }
    return true;
}

void MasterTableRegistry::ClearAll()
{
    for (int32_t i = 0; i < m_Tables->Count(); ++i)
    {
        (*m_Tables)[i]->Clear();
        (*m_Tables)[i] = nullptr;
    }
    m_Tables->Clear();
}

core::string MasterTableRegistry::GetSummary() const
{
    core::string summary = "MasterTableRegistry: ";
    summary += std::to_string(m_Tables->Count()).c_str();
    summary += " tables";
    return summary;
}
} // namespace game
