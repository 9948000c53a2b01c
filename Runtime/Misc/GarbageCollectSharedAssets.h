#pragma once
// Seam until the unused-asset collection lands: the collector's traversal
// state as far as modules that add roots see it, and the marking of a root
// by instance id. The collection replaces this file.
#include <cstdint>

#include "Runtime/Containers/hash_set.h"

class GenericSlowGarbageCollector
{
public:
    GenericSlowGarbageCollector();
    bool IsMarked(int32_t instanceID) const { return m_Marked.contains(instanceID); }

private:
    friend void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector);
    core::hash_set<int32_t> m_Marked;
};

// Marks the object with that id as reachable; 0 is ignored.
void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector);
