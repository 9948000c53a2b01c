#pragma once
// A shader program's source kept as a text asset. Files that name its class
// load; nothing at run time reads it.
#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
public:
    explicit CGProgram(MemLabelId label, ObjectCreationMode mode);
    ~CGProgram() override;

    // Memory only, empty at creation; the stored form is the text asset's.
    const core::string& GetProgramSource() const { return m_ProgramSource; }
    const core::string& GetProgramText() const { return m_ProgramText; }

    BRUME_DECLARE_OBJECT_CLASS

private:
    core::string m_ProgramSource;
    core::string m_ProgramText;
};
