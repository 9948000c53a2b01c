#pragma once
// What the binding X-lists (<Class>Bindings.h) name: the scripting handles
// and the engine value types that cross by address, forward-declared so that
// the lists stay light for scripting-api and the wrapper sources alike.
//
// An X-list entry is X(namespace, class, method, argument list, signature):
// the scripting side asks for namespace "." class "::" method followed by
// the argument list; the engine registers the name without the list and the
// wrapper `class_method` of exactly that signature.
#include <cstdint>
#include <type_traits>

#include "Runtime/Scripting/ScriptingTypes.h"

struct Vector2f;
struct Vector3f;
struct Quaternionf;
class Matrix4x4f;
struct FrustumPlanes;
struct Hash128;
struct ScreenResolution;

// Declares the engine wrapper of an entry.
#define BRUME_BINDING_DECLARE(nameSpace, className, method, arguments, ...)                                           \
    ::std::type_identity_t<__VA_ARGS__> className##_##method;
