#pragma once
// What every transfer kind shares: the options word and the answers class
// code may ask of any kind. A kind hides the members it gives meaning to.
#include <cstdint>

#include "serialize/TransferMetaFlags.h"
#include "serialize/TransferOptions.h"

class TransferBase
{
public:
    explicit TransferBase(uint32_t options) : m_Options(options) {}

    uint32_t GetOptions() const { return m_Options; }
    bool HasOption(uint32_t option) const { return (m_Options & option) != 0; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }

    // Layout versions matter only to the kind that reads stored layouts; the
    // others always see the running one.
    void SetVersion(int /*version*/) {}
    bool IsCurrentVersion() const { return true; }
    bool IsStoredVersion(int /*version*/) const { return false; }
    bool IsStoredVersionAtMost(int /*version*/) const { return false; }

protected:
    uint32_t m_Options;
};
