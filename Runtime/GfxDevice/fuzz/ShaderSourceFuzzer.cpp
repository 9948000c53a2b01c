// Any bytes as GLSL-side program text: the first line is a parameter name for
// the struct-member splitter and the array-name test, the second a macro
// name, the rest the source cut into "#ifdef" blocks. The blocks and the
// remainder must come from the source; nothing may crash or read past it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/GfxDevice/ProgramParameterSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t firstLine = input.find('\n');
    const std::string name = input.substr(0, firstLine);
    const size_t secondLine = firstLine == std::string::npos ? std::string::npos : input.find('\n', firstLine + 1);
    const std::string macro =
        firstLine == std::string::npos ? std::string() : input.substr(firstLine + 1, secondLine - firstLine - 1);
    const std::string source = secondLine == std::string::npos ? std::string() : input.substr(secondLine + 1);

    std::string structName, member, error;
    int index = -1;
    if (SplitStructParamName(name.c_str(), structName, member, index, error) && error.empty())
    {
        if (structName.size() + member.size() > name.size() || index < 0)
            std::abort();
    }
    bool zero = false;
    IsArrayParamName(name.c_str(), std::char_traits<char>::length(name.c_str()), 1, zero);

    std::string remainder;
    const std::string blocks = ExtractIfdefBlocks(source, macro, &remainder);
    if (blocks.size() > source.size() || remainder.size() > source.size())
        std::abort();
    return 0;
}
