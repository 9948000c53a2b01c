#pragma once
// Maps the instance identifier of one object reference to another; the
// reference pass hands it every reference together with the meta flags of
// the field that holds it.
#include <cstdint>

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};
