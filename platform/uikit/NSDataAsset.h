#pragma once

// A data asset of the application's asset catalogue. The catalogue is the
// folder "Assets" inside the main bundle; an asset named "data/level1" is the
// file Assets/data/level1. Names are relative: empty names, names starting
// with '/', and names with empty, "." or ".." components name no asset, so no
// name reaches outside the catalogue.

#include <cstdint>
#include <memory>

#include "platform/foundation/NSString.h"

class NSDataAsset
{
public:
    static constexpr const char* kCatalogFolder = "Assets";

    // Null when the catalogue holds no such asset (or it cannot be read).
    static std::shared_ptr<NSDataAsset> InitWithName(const NSString& name);
    // The same within any catalogue folder.
    static std::shared_ptr<NSDataAsset> InitWithName(const NSString& name, const NSString& catalogFolder);
    static bool IsValidName(const NSString& name);

    ~NSDataAsset();
    NSDataAsset(const NSDataAsset&) = delete;
    NSDataAsset& operator=(const NSDataAsset&) = delete;

    // The asset's bytes, read-only; null when the asset is empty.
    const uint8_t* Bytes() const { return m_Bytes; }
    uint64_t Length() const { return m_Length; }

private:
    NSDataAsset(const uint8_t* bytes, uint64_t length) : m_Bytes(bytes), m_Length(length) {}

    const uint8_t* m_Bytes;
    uint64_t m_Length;
};
