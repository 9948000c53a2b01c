#pragma once
// Seam until player start-up lands: the object-model steps of the engine
// start and shutdown, in their order. The real InitializeEngine,
// InitializeEngineGraphics and CleanupEngine run many more steps around
// these and replace this file.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "serialize/ClassIdRemap.h"
#include "serialize/PersistentManager.h"

inline bool InitializeEngine()
{
    TypeRegistry* types = TypeRegistry::Get();
    types->InitializeAllTypes();
    AsyncReadManager::Create();
    BuildClassIdRemap();
    CreatePersistentManager();
    MessageHandlerRegistry::Initialize(&Object::s_TypeRecord);
    GameManagerTable::FillExpectedTypes();
    types->CallInitializeClass();
    StartBatchDeleteThread();
    return true;
}

inline bool InitializeEngineGraphics()
{
    TypeRegistry::Get()->CallPostInitializeClass();
    MessageHandlerRegistry::BuildSupportedMessageBits();
    GetBuiltinResourceManager().InitializeResources();
    return true;
}

inline void CleanupEngine()
{
    GetBuiltinResourceManager().DestroyAllResources();
    StopBatchDeleteThread();
    DestroyPersistentManager();
    AsyncReadManager::Destroy();
    ClearClassIdRemap();
    MessageHandlerRegistry::Cleanup();
    TypeRegistry::Get()->CallCleanupClass();
}
