#pragma once
// Seam until the platform services land: what install-mode detection reads of
// the embedded provisioning profile. No profile is read yet, so every build
// counts as a store install.

#include <cstddef>

struct ProvisioningProfileSummary
{
    bool provisionsAllDevices = false; // "ProvisionsAllDevices"
    size_t provisionedDeviceCount = 0; // entries of "ProvisionedDevices"
    bool getTaskAllow = false;         // "Entitlements" / "get-task-allow"
};

// False when the bundle holds no readable profile.
inline bool GetEmbeddedProvisioningProfile(ProvisioningProfileSummary&)
{
    return false;
}
