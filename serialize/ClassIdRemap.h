#pragma once
// Former class identifiers of classes that were renumbered, mapped to the
// current ones, so that old files still load into the right class. Built at
// engine start-up from the type registry, emptied at shutdown; only read in
// between.
#include <cstdint>

struct TypeRecord;

void BuildClassIdRemap();
void ClearClassIdRemap();
// Negative identifiers give -1; identifiers not in the table come back as they are.
int32_t RemapClassId(int32_t classID);
// A non-null record whose identifier maps to another one.
bool IsClassIdRemapped(const TypeRecord* type);
// -1 gives null; a registered class its record; any other identifier the
// registry's placeholder record for it.
const TypeRecord* FindClassForId(int32_t classID);
