#pragma once
// Seam until the scripting bridge lands: binds a freshly produced script
// behaviour to its source's script (by the source's script reference, or its
// class when the reference is gone) before any data is copied into it. No
// script component class exists yet, so there is nothing to bind; the bridge
// replaces this file with MonoBehaviour::BindScriptForClone.
class Object;

inline void BindScriptForClone(Object& /*copy*/, Object& /*source*/)
{
}
