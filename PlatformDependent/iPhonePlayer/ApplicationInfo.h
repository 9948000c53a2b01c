#pragma once

// The application's identity and how it was installed, kept in the
// application-information record; each field is filled on first use.

#include <cstdint>

#include "Runtime/Containers/basic_string.h"

struct ProvisioningProfileSummary;

enum InstallMode : uint8_t
{
    kInstallModeUnknown = 0,
    kInstallModeStore = 1,
    kInstallModeDeveloper = 2,
    kInstallModeAdHoc = 3,
    kInstallModeEnterprise = 4,
};

const core::string& BundleIdentifier();
// "CFBundleShortVersionString", else "CFBundleVersion".
const core::string& ApplicationVersion();
const core::string& InstallerName();
InstallMode GetInstallMode();

// The rules behind them.
InstallMode InstallModeFromProfile(const ProvisioningProfileSummary* profile); // null: no profile
const char* InstallerNameForMode(InstallMode mode);
