#pragma once
// Whole-object operations over the transfer kinds.
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"

class Object;
class TypeTree;

// Replaces the tree's content by the type tree of the object (byte offsets
// relative to the object). The tree keeps its label.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options);

// Replaces the array's content by the object's streamed serialization.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t options);
// Reads the object's fields from the array.
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t options);
// Makes the destination's serialized state equal to the source's, then runs
// its consistency check and AfterLoad (mode 0). Objects of different
// classes, or of one script class with different fields, are refused.
void CopySerialized(Object& source, Object& destination);
