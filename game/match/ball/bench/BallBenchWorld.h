#pragma once
// What the ball's benchmark needs around it: a physics manager, the headless
// stadium and the ball's tables with the sample values. Call Start after the
// engine and the scripting API are up, Stop before the engine goes.
namespace ballbench
{
void Start();
void Stop();
} // namespace ballbench
