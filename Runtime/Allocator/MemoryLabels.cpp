#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
#define BRUME_LABEL_NAME(name) #name,
const char* const kLabelNames[kMemLabelCount] = {BRUME_MEMORY_LABELS(BRUME_LABEL_NAME)};
#undef BRUME_LABEL_NAME
}

const char* GetMemLabelName(MemLabelId label)
{
    return label.identifier < kMemLabelCount ? kLabelNames[label.identifier] : "Custom";
}
