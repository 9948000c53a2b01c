# Every module folder, lowest layer first. Each holds one static library,
# its tests in tests/ and, where speed matters, benchmarks in bench/.
set(BRUME_MODULE_DIRS
  platform/tlsf
  platform/foundation
  platform/uikit
  platform/pushmessaging
  platform-sdk
  platform/opengles
  platform/physicskit
  Runtime/Allocator
  Runtime/Containers
  platform/scripting-runtime
  platform/audiokit
  Runtime/Math
  Runtime/Threads
  Runtime/GfxDevice/metal
  Runtime/Logging
  Runtime/Utilities
  Runtime/Utilities/Compression
  Runtime/Profiler
  Runtime/File
  Runtime/File/Archive
  Runtime/Scripting
  Runtime/BaseClasses
  serialize
  Modules/AI
  Runtime/Mono
  tools/SerializedFileWriter
  Modules/JSONSerialize
  Runtime/PreloadManager
  Runtime/Transform
  Runtime/SceneManager
  Runtime/GameCode
  Runtime/Graphics
  Runtime/Input
  PlatformDependent/iPhonePlayer
  Runtime/Misc
  Runtime/Export
  scripting-api/Core
  Runtime/Jobs
  Runtime/Interfaces
  Runtime/Dynamics
  Runtime/Shaders
  Runtime/Camera
  Runtime/GfxDevice/threaded
  Runtime/GfxDevice
  Runtime/GfxDevice/opengles
  Modules/ImageConversion
  Modules/AssetBundle
  tls
  scripting-api/WebRequest
  Classes/Brume
  Modules/BrumeWebRequest
  Modules/BrumeWebRequestAssetBundle
  Modules/Audio
  # The game, lowest layer first.
  game/core/generic
  game/data
  game/data/userdata
  tools/SampleData
  # The player and its tests run on the sample bundle.
  Classes
)

foreach(dir IN LISTS BRUME_MODULE_DIRS)
  add_subdirectory(${dir})
endforeach()
