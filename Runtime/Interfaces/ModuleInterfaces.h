#pragma once
// One process-wide slot per optional module interface. A module stores its
// implementation object (allocated under its own label, not owned here) when
// it initialises and null when it cleans up; every user fetches the
// interface and tests it for null first, so the engine runs without the
// module. The slots are plain pointers: only module initialisation and
// cleanup write them.

class IAnimation;
class IAnimationStateNetworkProvider;
class IAssetBundle;
class IAudio;
class ICaptureScreenshot;
class ICloth;
class IEnlighten;
class IIMGUI;
class IInput;
class IParticleSystem;
class IPhysics;
class IPhysics2D;
class IRaycast;
class ITerrainManager;
class ITerrainPhysics;
namespace TextRendering
{
class ITextRendering;
}
class IUmbra;
class IVehicles;
class IVideo;
class IVRDevice;

// X(interface class, slot name)
#define BRUME_MODULE_INTERFACES(X)                                                                                     \
    X(IAnimation, Animation)                                                                                           \
    X(IAnimationStateNetworkProvider, AnimationStateNetworkProvider)                                                   \
    X(IAssetBundle, AssetBundle)                                                                                       \
    X(IAudio, Audio)                                                                                                   \
    X(ICaptureScreenshot, CaptureScreenshot)                                                                           \
    X(ICloth, Cloth)                                                                                                   \
    X(IEnlighten, Enlighten)                                                                                           \
    X(IIMGUI, IMGUI)                                                                                                   \
    X(IInput, Input)                                                                                                   \
    X(IParticleSystem, ParticleSystem)                                                                                 \
    X(IPhysics, Physics)                                                                                               \
    X(IPhysics2D, Physics2D)                                                                                           \
    X(IRaycast, Raycast)                                                                                               \
    X(ITerrainManager, TerrainManager)                                                                                 \
    X(ITerrainPhysics, TerrainPhysics)                                                                                 \
    X(TextRendering::ITextRendering, TextRendering)                                                                    \
    X(IUmbra, Umbra)                                                                                                   \
    X(IVehicles, Vehicles)                                                                                             \
    X(IVideo, Video)                                                                                                   \
    X(IVRDevice, VRDevice)

class ModuleInterfaces
{
public:
    // GetAnimation() / SetAnimation(IAnimation*) and so on.
#define BRUME_MODULE_INTERFACE_ACCESSORS(Type, Name)                                                                   \
    static Type* Get##Name() { return s_##Name; }                                                                      \
    static void Set##Name(Type* module) { s_##Name = module; }
    BRUME_MODULE_INTERFACES(BRUME_MODULE_INTERFACE_ACCESSORS)
#undef BRUME_MODULE_INTERFACE_ACCESSORS

private:
#define BRUME_MODULE_INTERFACE_SLOT(Type, Name) static inline Type* s_##Name = nullptr;
    BRUME_MODULE_INTERFACES(BRUME_MODULE_INTERFACE_SLOT)
#undef BRUME_MODULE_INTERFACE_SLOT
};
