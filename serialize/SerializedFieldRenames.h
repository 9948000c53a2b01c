#pragma once
// Former names of serialized fields: (type name, current field name) -> the
// names the field had before. The reader of stored layouts tries them when a
// field is not found under its current name. Names are kept by pointer:
// callers pass texts that live as long as the registry.
#include <map>
#include <set>
#include <utility>

#include "serialize/TextKeyLess.h"

class SerializedFieldRenames
{
public:
    typedef std::set<const char*, TextLess> NameSet;

    // Adds a former name to this registry (nothing when already there).
    void Insert(const char* typeName, const char* formerName, const char* currentName);
    const NameSet* Lookup(const char* typeName, const char* currentName) const;
    bool IsEmpty() const { return m_Renames.empty(); }

    // The global registry, filled by engine classes at start-up.
    static void Add(const char* typeName, const char* formerName, const char* currentName);
    // Under the name of every concrete class derived from the named one (the
    // class itself not included).
    static void AddForDerivedClasses(const char* className, const char* formerName, const char* currentName);
    // Null for a null registry or an unknown key.
    static const NameSet* Find(const SerializedFieldRenames* registry, const char* typeName, const char* currentName);

private:
    std::map<std::pair<const char*, const char*>, NameSet, TextPairLess> m_Renames;
};

// From runtime start-up to shutdown.
SerializedFieldRenames& GetSerializedFieldRenames();
