#pragma once
// Which component classes a class needs on its game object, which it may
// not share one with, and which a game object may hold more than once. The
// tables are built from the type registry on the first query; a relation
// names classes by name and is entered only when both are registered, and a
// relation of a base class holds for all its subclasses.
#include "Runtime/Containers/ContainersFwd.h"

struct TypeRecord;

typedef dynamic_array<const TypeRecord*> TypeRecordList;

// Sorted by record identity, each class once; empty when none.
const TypeRecordList& GetRequiredComponents(const TypeRecord* type);
const TypeRecordList& GetConflictingComponents(const TypeRecord* type);
// Only the exact listed classes, not their subclasses.
bool AllowsMultipleComponents(const TypeRecord* type);
