#include "game/core/generic/JsonFile.h"

#include <exception>

#include "Modules/JSONSerialize/JsonSerialization.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileUtilities.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
sys::Object* JsonFile::ReadObject(const char* text, sys::ScriptClass* klass)
{
    sys::Object* made = nullptr;
    if (text != nullptr && text[0] != '\0')
    {
        ScriptingExceptionPtr exception = nullptr;
        made = JsonSerialization::JsonToObject(core::string(text), nullptr, klass, &exception);
        if (exception != nullptr)
            sys::Raise(exception);
    }
    if (made == nullptr)
        sys::RaiseNew("System", "ArgumentException", "The JSON text holds no object of the requested class.");
    return made;
}

bool JsonFile::SaveJson(sys::Object* object, const char* folder, const char* fileName)
{
    if (folder == nullptr || fileName == nullptr)
        return false;
    try
    {
        const core::string text = JsonSerialization::ObjectToJson(object, false);
        if (!CreateDirectoryIfMissing(folder, true))
            return false;
        core::string path(folder);
        path += "/";
        path += fileName;
        core::string temporary = path;
        temporary += ".tmp";
        if (!WriteBytesToFile(text.c_str(), text.size(), temporary.c_str()))
        {
            DeleteFileOrDirectory(temporary.c_str(), false);
            return false;
        }
        FileEntry from(temporary);
        FileEntry to(path);
        if (!MoveFileOrDirectory(from, to, 0))
        {
            DeleteFileOrDirectory(temporary.c_str(), false);
            return false;
        }
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace game
