#pragma once

// The device the application runs on. The stand-in presents the machine as a
// device of the system level the platform stand-ins implement (kSystemVersion),
// so version checks take their newest path.

#include "platform/foundation/NSString.h"

class UIDevice
{
public:
    static constexpr const char* kSystemName = "iOS";
    static constexpr const char* kSystemVersion = "12.0";

    static UIDevice& CurrentDevice();

    // The machine's host name.
    NSString Name() const;
    NSString SystemName() const { return kSystemName; }
    NSString SystemVersion() const { return kSystemVersion; }
    // A random UUID made on first use and kept in the application's library
    // folder, so it stays the same across runs; nil when it cannot be kept.
    const NSString* IdentifierForVendor();

    // No orientation sensor here: the orientation stays unknown (0).
    int Orientation() const { return 0; }
    bool IsGeneratingDeviceOrientationNotifications() const { return m_OrientationNotifications; }
    void BeginGeneratingDeviceOrientationNotifications() { m_OrientationNotifications = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_OrientationNotifications = false; }

private:
    UIDevice() = default;
    bool m_VendorRead = false;
    bool m_OrientationNotifications = false;
    NSString m_Vendor;
};
