#pragma once
// A script component as a serialized file stores it, for tests that write
// files with the project's writer.
#include "Runtime/Transform/tests/StoredHierarchy.h"

namespace sctests
{
struct ScriptRef : FileRef
{
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
};

struct StoredScriptComponent
{
    static const char* GetTypeString() { return "MonoBehaviour"; }
    storedhierarchy::GameObjectRef m_GameObject;
    uint8_t m_Enabled = 1;
    ScriptRef m_Script;
    core::string m_Name;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        transfer.Align();
        TRANSFER(m_Script);
        TRANSFER(m_Name);
    }
};
} // namespace sctests
