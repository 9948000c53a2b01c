#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

#include "Modules/BrumeAnalytics/ApplicationInfoRecord.h"
#include "PlatformDependent/iPhonePlayer/ProvisioningProfile.h"
#include "platform/foundation/NSBundle.h"

InstallMode InstallModeFromProfile(const ProvisioningProfileSummary* profile)
{
    if (profile == nullptr)
        return kInstallModeStore;
    if (profile->provisionsAllDevices)
        return kInstallModeEnterprise;
    if (profile->provisionedDeviceCount > 0)
        return profile->getTaskAllow ? kInstallModeDeveloper : kInstallModeAdHoc;
    return kInstallModeStore;
}

const char* InstallerNameForMode(InstallMode mode)
{
    return mode == kInstallModeStore ? "Apple Store" : "";
}

const core::string& BundleIdentifier()
{
    ApplicationInfoRecord& record = GetApplicationInfoRecord();
    if (record.bundleIdentifier.empty())
    {
        const NSString* identifier = NSBundle::MainBundle().BundleIdentifier();
        if (identifier != nullptr)
            record.bundleIdentifier.assign(identifier->data(), identifier->size());
    }
    return record.bundleIdentifier;
}

const core::string& ApplicationVersion()
{
    ApplicationInfoRecord& record = GetApplicationInfoRecord();
    if (record.version.empty())
    {
        const NSBundle& bundle = NSBundle::MainBundle();
        const NSString* version = bundle.ObjectForInfoDictionaryKey("CFBundleShortVersionString");
        if (version == nullptr)
            version = bundle.ObjectForInfoDictionaryKey("CFBundleVersion");
        if (version != nullptr)
            record.version.assign(version->data(), version->size());
    }
    return record.version;
}

InstallMode GetInstallMode()
{
    ApplicationInfoRecord& record = GetApplicationInfoRecord();
    if (record.installMode == kInstallModeUnknown)
    {
        ProvisioningProfileSummary profile;
        const bool found = GetEmbeddedProvisioningProfile(profile);
        record.installMode = InstallModeFromProfile(found ? &profile : nullptr);
    }
    return InstallMode(record.installMode);
}

const core::string& InstallerName()
{
    ApplicationInfoRecord& record = GetApplicationInfoRecord();
    if (record.installerName.empty())
        record.installerName = InstallerNameForMode(GetInstallMode());
    return record.installerName;
}
