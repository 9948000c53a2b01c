#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

BRUME_IMPLEMENT_OBJECT_CLASS(CGProgram, &TextAsset::s_TypeRecord, "CGProgram", "", 109, false, nullptr, nullptr, nullptr)

CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ProgramSource(kMemString), m_ProgramText(kMemString)
{
}

CGProgram::~CGProgram() = default;
