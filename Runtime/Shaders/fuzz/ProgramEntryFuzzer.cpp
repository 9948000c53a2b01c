// Any bytes as one program entry. What decodes is put in a pass whose name
// table is built and restored, and is encoded again, which must decode to
// the same keywords and code. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/PrismelProgramData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    (void)Prismel::GetSubProgramDataType(data, data + size);
    SerializedSubProgram* sub = Prismel::ParseSubProgramData(data, data + size);
    if (sub == nullptr)
        return 0;
    dynamic_array<uint8_t> again;
    EncodeSubProgramEntry(*sub, Prismel::kProgramDataSamplerVersion, again);
    SerializedSubProgram* decoded = Prismel::ParseSubProgramData(again.data(), again.data() + again.size());
    if (decoded == nullptr || decoded->m_KeywordSet != sub->m_KeywordSet ||
        decoded->m_ProgramCode.size() != sub->m_ProgramCode.size())
        std::abort();
    BRUME_DELETE(decoded, kMemShader);

    SerializedPass pass;
    pass.m_ProgramMask = 1u << 1;
    pass.m_Programs[1].m_SubPrograms.push_back(*sub);
    BRUME_DELETE(sub, kMemShader);
    pass.BuildNameIndices();
    pass.RestoreNames();
    return 0;
}
