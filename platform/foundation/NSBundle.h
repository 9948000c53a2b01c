#pragma once

// The application bundle. The main bundle is the folder that holds the
// executable, unless the environment variable BRUME_BUNDLE_PATH names another
// one (tests and the run script point it at their data). Its "Info.plist", an
// XML property list, supplies the bundle identifier and versions; only the
// top-level string values are read.

#include <memory>

#include "platform/foundation/NSString.h"

class NSBundle
{
public:
    static constexpr const char* kBundlePathVariable = "BRUME_BUNDLE_PATH";

    // Created on first use and kept for the process.
    static NSBundle& MainBundle();
    // A bundle rooted at any folder (the folder need not exist).
    static std::unique_ptr<NSBundle> BundleWithPath(const NSString& path, const NSString& executablePath);

    const NSString& BundlePath() const { return m_BundlePath; }
    const NSString& ExecutablePath() const { return m_ExecutablePath; }
    // nil when Info.plist is missing or has no such string.
    const NSString* ObjectForInfoDictionaryKey(const char* key) const;
    const NSString* BundleIdentifier() const { return ObjectForInfoDictionaryKey("CFBundleIdentifier"); }

private:
    NSBundle(NSString bundlePath, NSString executablePath);

    NSString m_BundlePath;
    NSString m_ExecutablePath;
    NSMutableDictionary m_Info;
};

// The string values at the top level of an XML property list. False when the
// text is not a property list holding a dictionary; values of other types
// (numbers, dates, arrays, nested dictionaries) are skipped.
bool ParsePropertyListStrings(const char* text, size_t length, NSMutableDictionary& out);
