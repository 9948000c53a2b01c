#pragma once
// Memory labels: every allocation, container and string names one. The numbers
// are fixed (callers across the engine pass them), so the list below must only
// ever grow at its end.
#include <cstdint>

// X(name) for labels 0-145 in number order. The five editor-side slots that
// this system never uses are named Reserved122 ... Reserved128.
#define BRUME_MEMORY_LABELS(X)                                                                    \
    X(TempLabels) X(TempAlloc) X(TempJobAlloc) X(TempOverflow) X(TempBackgroundJobAlloc)          \
    X(RegularLabels) X(Default) X(Permanent) X(Log) X(NewDelete) X(MallocFree) X(Thread) X(PVS)   \
    X(Manager) X(DynamicGeometry) X(VertexData) X(ImmediateGeometry) X(Geometry)                  \
    X(BatchedGeometry) X(Particles) X(Texture) X(Shader) X(Material) X(TextureCache) X(GfxDevice) \
    X(GfxThread) X(Animation) X(Audio) X(AudioData) X(AudioProcessing) X(AudioTemp) X(FMOD)       \
    X(FMODStream) X(FMODSample) X(FMODExtraDSP) X(Font) X(Physics) X(Physics2D) X(Serialization)  \
    X(Input) X(IO) X(IO2) X(ThreadStack) X(JobScheduler) X(TextAsset) X(GarbageCollector) X(GLib) \
    X(GLibImage) X(Mono) X(MonoCode) X(ScriptingNativeRuntime) X(BaseObject) X(Resource)          \
    X(Renderer) X(Transform) X(File) X(Network) X(WebCam) X(Profiler) X(MemoryProfiler)           \
    X(MemoryProfilerString) X(Culling) X(Skinning) X(Terrain) X(TerrainPhysics) X(Wind) X(Shadow) \
    X(STL) X(String) X(StaticString) X(DynamicArray) X(HashMap) X(Pair) X(UTF16String) X(Utility) \
    X(Curl) X(PoolAlloc) X(AI) X(TypeTree) X(ScriptManager) X(Sprites) X(SpriteAtlas) X(GI)       \
    X(NetTransport) X(ClusterRenderer) X(ClusterInput) X(Director) X(GPUMemory) X(CloudService)   \
    X(WebRequest) X(VR) X(AR) X(SceneManager) X(Video) X(LazyScriptCache) X(Tilemap) X(Speech)    \
    X(SceneLoad) X(ManagedAttributeManager) X(TextureStreaming) X(iOSReplayKit) X(NativeArray)    \
    X(ScreenCapture) X(Camera) X(Secure) X(Yoga) X(Test) X(EditorGui) X(EditorUtility)            \
    X(VersionControl) X(UndoBuffer) X(Undo) X(AssetDatabase) X(AssetUsage) X(StreamingManager)    \
    X(PreviewImage) X(AssetImporter) X(RestService) X(FBXImporter) X(EditorGi)                    \
    X(ProgressiveLightmapper) X(Yaml) X(Reserved122) X(Reserved123) X(WebViewCallback)            \
    X(Reserved125) X(Reserved126) X(DrivenProperties) X(Reserved128) X(WebSocketClient)           \
    X(Bootstrap) X(PSP2GXMBuffers) X(PSP2GXMVertexData) X(PS4ShaderUcode) X(TLS)                  \
    X(XboxOneGpuOnionMemory) X(XboxOneGpuGarlicMemory) X(InvalidAlloc) X(SketchUp)                \
    X(SpatialMapping) X(GestureRecognition) X(HolographicPersistence) X(HolographicSharing)        \
    X(HolographicAnchors) X(AssetReference) X(CachingManager)

// The 32-bit label number. Numbers above the fixed range are custom labels.
enum MemLabelIdentifier : uint32_t
{
#define BRUME_LABEL_ID(name) kMem##name##Id,
    BRUME_MEMORY_LABELS(BRUME_LABEL_ID)
#undef BRUME_LABEL_ID
    kMemLabelCount // 146
};

// Labels 0-4 are the temporary labels: a block must be freed under the label it
// was allocated with (no ownership search backs them up).
constexpr uint32_t kMemTempLabelLast = kMemTempBackgroundJobAllocId;

// The label as containers, strings and blocks carry it (32 bits).
struct MemLabelId
{
    MemLabelIdentifier identifier;

    constexpr bool operator==(const MemLabelId& other) const { return identifier == other.identifier; }
    constexpr bool operator!=(const MemLabelId& other) const { return identifier != other.identifier; }
    constexpr bool IsTemp() const { return identifier <= kMemTempLabelLast; }
};
static_assert(sizeof(MemLabelId) == 4, "labels are stored as 32-bit words");

#define BRUME_LABEL_CONST(name) inline constexpr MemLabelId kMem##name{kMem##name##Id};
BRUME_MEMORY_LABELS(BRUME_LABEL_CONST)
#undef BRUME_LABEL_CONST

// The label's name as the out-of-memory report prints it ("Custom" above 145).
const char* GetMemLabelName(MemLabelId label);
