#pragma once
// The embedded provisioning profile ("embedded.mobileprovision" in the main
// bundle): a signed envelope around a property list. What install-mode
// detection reads of it.

#include <cstddef>
#include <string>

#include "platform/foundation/NSValue.h"

struct ProvisioningProfileSummary
{
    bool provisionsAllDevices = false; // "ProvisionsAllDevices"
    size_t provisionedDeviceCount = 0; // entries of "ProvisionedDevices"
    bool getTaskAllow = false;         // "Entitlements" / "get-task-allow"
};

// The property list between "<plist" and "</plist>" of the file's bytes,
// read as Latin-1; false when there is none or it does not parse.
bool ParseEmbeddedProvisioningProfile(const std::string& bytes, NSDictionary& out);
// False when the bundle holds no readable profile.
bool GetEmbeddedProvisioningProfile(ProvisioningProfileSummary& summary);
