#pragma once
// Shapes of script fields in type trees and stored data: the node type name,
// byte size and flags of each handled primitive, and the children of each
// engine value type (the shapes its native counterpart has, so a script
// field and a native field of the same value type look alike).
#include <cstdint>

#include "serialize/ScriptFieldHandlerTables.h"

struct ScriptValueShape;

struct ScriptValueChild
{
    const char* name;
    const char* typeName; // primitives; null when `shape` is set
    int32_t size;
    uint32_t metaFlags;
    int32_t offset; // in the value
    const ScriptValueShape* shape;
};

struct ScriptValueShape
{
    const char* typeName;
    int32_t version;
    uint32_t nodeFlags; // ORed into the value's own node
    const ScriptValueChild* children;
    int32_t childCount;
    bool alignAfterLastChild;
    int32_t size; // of the scripting value
};

struct ScriptPrimitiveShape
{
    const char* typeName;
    int32_t size;
};

// The primitive form of a handled type (null type name: not a primitive).
ScriptPrimitiveShape ScriptFieldPrimitiveShape(ScriptFieldHandledType type);
// The value shape of an engine value type (null: none).
const ScriptValueShape* ScriptFieldValueShape(ScriptFieldHandledType type);
// The shape of the value a field of `type` holds by reference (RectOffset:
// its native record); null for the other types.
const ScriptValueShape* ScriptFieldReferenceValueShape(ScriptFieldHandledType type);
// The handled type of an entry's class (kHandledTypeCount: none).
ScriptFieldHandledType ScriptFieldHandledTypeOf(ScriptingClassPtr klass);

constexpr uint32_t kScriptReferenceChildFlags = 0x800001;
