#pragma once
// The 2D physics module's operations for the rest of the engine: so far what
// the scripting bridge asks of it. Null while 2D physics is not registered.

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // The scripting "Collision2D" argument made from a 2D collision
    // message's data; null without a scripting runtime.
    virtual void* ConvertCollision2DToScripting(void* collision) = 0;
};
