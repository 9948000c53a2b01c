#include "Modules/JSONSerialize/JsonSerialization.h"

#include <cstring>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Modules/JSONSerialize/JSONReadTransfer.h"
#include "Modules/JSONSerialize/JSONScriptFields.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/ScriptFieldCommands.h"
#include "serialize/ScriptFieldHandlerTables.h"

namespace
{
// JSON transfers made for scripting objects.
constexpr uint32_t kJsonUtilityOption = 0x4000;

const char* const kParseErrors[] = {
    "No error.",
    "The document is empty.",
    "The document root must not follow by other values.",
    "Invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Terminate parsing due to Handler error.",
    "Unspecific syntax error.",
};

bool ReadInto(JSONReadTransfer& transfer, ScriptingObjectPtr object)
{
    ScriptingClassPtr klass = object->GetClass();
    TransferScriptObjectOfKind(&transfer, {kScriptTransferJSONRead, 0}, object, klass, nullptr);
    return true;
}
} // namespace

namespace JsonSerialization
{
const char* ParseErrorText(int code)
{
    return code >= 0 && size_t(code) < sizeof(kParseErrors) / sizeof(kParseErrors[0]) ? kParseErrors[code]
                                                                                          : "Unknown error.";
}

core::string ObjectToJson(ScriptingObjectPtr object, bool prettyPrint)
{
    core::string text;
    WriteObjectJson(object, text, prettyPrint, 0);
    return text;
}

void WriteObjectJson(ScriptingObjectPtr object, core::string& destination, bool prettyPrint, uint32_t extraOptions)
{
    if (object == nullptr)
        return;
    EnsureJSONScriptFieldTables();
    JsonWriteTransfer transfer(extraOptions | kJsonUtilityOption);
    TransferScriptObjectOfKind(&transfer, {kScriptTransferJSONWrite, 0}, object, object->GetClass(), nullptr);
    transfer.OutputToString(destination, prettyPrint ? JsonWriteTransfer::kOutputIndented
                                                     : JsonWriteTransfer::kOutputCompact);
}

JSONReadTransfer* OpenObjectDocument(char* text, core::string& message, uint32_t options)
{
    JSONReadTransfer* transfer = new JSONReadTransfer(text, options | kJsonUtilityOption, kMemTempAlloc, true);
    if (transfer->HasParseError())
    {
        message = "JSON parse error: ";
        message += ParseErrorText(transfer->GetParseError());
        delete transfer;
        return nullptr;
    }
    const JSONValue* root = transfer->GetCurrentNode();
    if (root == nullptr || !root->IsObject())
    {
        message = "JSON must represent an object type.";
        delete transfer;
        return nullptr;
    }
    return transfer;
}

ScriptingObjectPtr ReadNewObject(char* text, ScriptingClassPtr klass, core::string& message, uint32_t options)
{
    JSONReadTransfer* transfer = OpenObjectDocument(text, message, options);
    if (transfer == nullptr)
        return nullptr;
    ScriptingObjectPtr object = NewScriptObjectConstructed(klass);
    if (object != nullptr)
        ReadInto(*transfer, object);
    delete transfer;
    return object;
}

bool OverwriteObject(char* text, ScriptingObjectPtr object, core::string& message, uint32_t options)
{
    JSONReadTransfer* transfer = OpenObjectDocument(text, message, options);
    if (transfer == nullptr)
        return false;
    ReadInto(*transfer, object);
    delete transfer;
    return true;
}

ScriptingObjectPtr JsonToObject(const core::string& text, ScriptingObjectPtr object, ScriptingClassPtr klass,
                                ScriptingExceptionPtr* exception)
{
    // Neither an object nor a class would make an object of no class.
    if (object == nullptr && klass == nullptr)
    {
        if (exception != nullptr)
            *exception = sys::RuntimeNewArgumentNullException("type");
        return nullptr;
    }
    EnsureJSONScriptFieldTables();
    core::string copy(text.c_str(), text.size());
    core::string message;
    ScriptingObjectPtr result = nullptr;
    // Kept counted while the reader may run script callbacks.
    sys::Ref<sys::Object> keep;
    if (object != nullptr)
        result = OverwriteObject(copy.data(), object, message, 0) ? object : nullptr;
    else
    {
        result = ReadNewObject(copy.data(), klass, message, 0);
        keep = result;
    }
    if (!message.empty())
    {
        if (exception != nullptr)
            *exception = sys::NewException("System", "ArgumentException", message.c_str());
        return nullptr;
    }
    return result;
}
} // namespace JsonSerialization

sys::String* JsonUtility_ToJsonInternal(sys::Object* object, bool prettyPrint)
{
    if (object == nullptr)
        sys::Raise(sys::RuntimeNewArgumentNullException("obj"));
    const core::string text = JsonSerialization::ObjectToJson(object, prettyPrint);
    return sys::String::NewUTF8(text.c_str(), text.size());
}

sys::Object* JsonUtility_FromJsonInternal(sys::String* json, sys::Object* objectToOverwrite, sys::Object* type)
{
    const core::string text = ScriptingStringToCore(json);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result =
        JsonSerialization::JsonToObject(text, objectToOverwrite, ScriptingClassFromSystemType(type), &exception);
    if (exception != nullptr)
        sys::Raise(exception);
    return result;
}

void RegisterJsonUtilityBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_JSON_UTILITY_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}
