#include "Runtime/Misc/GarbageCollectSharedAssets.h"

GenericSlowGarbageCollector::GenericSlowGarbageCollector() : m_Marked(kMemGarbageCollector) {}

void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector)
{
    if (instanceID != 0)
        collector.m_Marked.insert(instanceID);
}
