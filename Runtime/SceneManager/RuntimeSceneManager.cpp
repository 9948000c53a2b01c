#include "Runtime/SceneManager/RuntimeSceneManager.h"

RuntimeSceneManager& GetSceneManager()
{
    static RuntimeSceneManager manager;
    return manager;
}
