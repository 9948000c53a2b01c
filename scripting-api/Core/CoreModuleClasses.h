#pragma once
// The images of the core module ("BrumeEngine.CoreModule.dll" and
// "BrumeEngine.dll"), and the core classes the engine looks up that this
// library does not define yet: declared without members, so that only the
// methods still to come are missing at start-up.
namespace BrumeEngine
{
// Idempotent; runs from a static initialiser of this library.
void RegisterCoreModuleClasses();
} // namespace BrumeEngine
