#pragma once
// Object cloning: an independent copy of an engine object. A game object (or
// a component of one) is copied with its whole transform subtree: new game
// objects, a new instance of every component, the transforms laid into a
// record in one block. Anything else gives one new object of its class. Data
// is copied by streaming each source into memory and back into its copy;
// references to sources of the copied set then point at their copies, all
// others stay. The copies are woken as created objects (AfterLoad mode 4).
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "serialize/GenerateIDFunctor.h"

class Object;
class Transform;
struct Quaternionf;
struct Vector3f;

// (source instance id, copy instance id) pairs; sorted by source once
// collection ends, then looked up by binary search. Each pair also keeps the
// two objects, valid while nothing is destroyed, so the copy passes need no
// id lookups.
class TempRemapTable
{
public:
    struct Entry
    {
        int32_t source;
        int32_t copy;
        Object* sourceObject;
        Object* copyObject;
    };

    TempRemapTable();
    void Add(Object& source, Object& copy);
    void Sort();
    // The copy's id, or 0 when the id is no source of the table.
    int32_t Find(int32_t source) const;
    size_t size() const { return m_Pairs.size(); }
    const Entry& operator[](size_t i) const { return m_Pairs[i]; }

private:
    dynamic_array<Entry> m_Pairs;
};

// Maps an id to its copy when the table holds it as a source, else keeps it.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// Clones without a parent, names the copy "<name>(Clone)" and wakes it. Null
// only when the copy destroyed itself while waking.
Object* CloneObject(Object& source);
// The same under `parent` (null: none); with instantiateInWorldSpace the copy
// keeps the source's world pose. The parent's chain hears "children changed"
// and its game object gets "OnTransformChildrenChanged".
Object* CloneObject(Object& source, Transform* parent, bool instantiateInWorldSpace);
// Clones without a parent, names it, places it at the world pose, wakes it.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// A new registered object of exactly the source's class; the caller holds
// the object registry's lock. Script behaviours are bound to the source's
// script before any data is copied.
Object* ProduceClone(Object& source);
