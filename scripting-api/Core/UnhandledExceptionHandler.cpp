#include "scripting-api/Core/UnhandledExceptionHandler.h"

#include <atomic>
#include <string>

#include "Runtime/Export/UnhandledExceptionHandlerBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Debug.h"

namespace BrumeEngine
{
namespace UnhandledExceptionCalls
{
BRUME_UNHANDLED_EXCEPTION_HANDLER_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
std::atomic<sys::Delegate*> g_Handler{nullptr};

sys::Delegate* CachedHandler()
{
    if (sys::Delegate* handler = g_Handler.load(std::memory_order_acquire))
        return handler;
    sys::Ref<sys::Delegate> made = sys::Delegate::Create(
        nullptr, UnhandledExceptionHandler::StaticClass()->FindMethod("OnUnhandledException", 2));
    sys::Delegate* expected = nullptr;
    made->AddRef(); // kept for the life of the process
    if (g_Handler.compare_exchange_strong(expected, made.Get(), std::memory_order_acq_rel))
        return made.Get();
    made->Release();
    return expected;
}

sys::String* FullTypeName(const sys::Object* object)
{
    const sys::ScriptClass* klass = object->GetClass();
    std::string name = klass->nameSpace[0] != '\0' ? std::string(klass->nameSpace) + "." + klass->name : klass->name;
    return sys::String::NewUTF8(name.c_str(), name.size());
}
} // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    sys::AppDomain::get_CurrentDomain()->add_UnhandledException(CachedHandler());
}

void UnhandledExceptionHandler::OnUnhandledException(sys::Object*, sys::UnhandledExceptionEventArgs* args)
{
    sys::Object* thrown = args != nullptr ? args->get_ExceptionObject() : nullptr;
    if (thrown == nullptr || !thrown->IsInstanceOf(sys::Exception::StaticClass()))
    {
        NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    sys::Exception* exception = static_cast<sys::Exception*>(thrown);
    LogExceptionChain(exception);
    NativeUnhandledExceptionHandler(FullTypeName(exception), exception->get_Message(), exception->get_StackTrace());
}

void UnhandledExceptionHandler::LogExceptionChain(sys::Exception* exception)
{
    for (sys::Exception* e = exception; e != nullptr; e = e->m_InnerException.Get())
        Debug::WriteException(e);
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler(sys::String* exceptionType, sys::String* message,
                                                                sys::String* stackTrace)
{
    UnhandledExceptionCalls::NativeUnhandledExceptionHandler(exceptionType, message, stackTrace);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(UnhandledExceptionHandler, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<UnhandledExceptionHandler>& c) {
                            c.Flags(sys::kClassSealed | sys::kClassAbstract)
                                .Method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher)
                                .Method("OnUnhandledException", &UnhandledExceptionHandler::OnUnhandledException)
                                .Method("LogExceptionChain", &UnhandledExceptionHandler::LogExceptionChain)
                                .Method("NativeUnhandledExceptionHandler",
                                        &UnhandledExceptionHandler::NativeUnhandledExceptionHandler);
                        })
