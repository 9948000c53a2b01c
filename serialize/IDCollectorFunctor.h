#pragma once
// Dependency collection: every object reached from an object through
// references flagged StrongReference.
#include <cstdint>
#include <set>

#include "Runtime/Containers/dynamic_array.h"
#include "serialize/GenerateIDFunctor.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    // `ids` is the caller's.
    explicit IDCollectorFunctor(std::set<int32_t>& ids);

    // Strong references are resolved (loading file objects on demand); an
    // object met for the first time is added and its own references visited.
    // Returns the identifier unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_IDs;
    // Objects added but not visited yet. Visiting from this list rather than
    // recursing keeps the stack flat on long reference chains.
    dynamic_array<int32_t> m_Pending;
    bool m_Visiting;
};

// Adds the object and everything it reaches strongly to `ids`.
void CollectStrongDependencies(Object& object, std::set<int32_t>& ids);
