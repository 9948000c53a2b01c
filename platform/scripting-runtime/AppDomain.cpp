#include "platform/scripting-runtime/AppDomain.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

namespace sys
{
BRUME_SCRIPT_CLASS_IMPL(UnhandledExceptionEventArgs, "mscorlib.dll", "System",
                        [](ClassBuilder<UnhandledExceptionEventArgs>& c) {
                            c.Field("_Exception", &UnhandledExceptionEventArgs::m_Exception, kFieldPrivate)
                                .Field("_IsTerminating", &UnhandledExceptionEventArgs::m_IsTerminating, kFieldPrivate)
                                .Method("get_ExceptionObject", &UnhandledExceptionEventArgs::get_ExceptionObject)
                                .Method("get_IsTerminating", &UnhandledExceptionEventArgs::get_IsTerminating);
                        })
BRUME_SCRIPT_CLASS_IMPL(AppDomain, "mscorlib.dll", "System", [](ClassBuilder<AppDomain>& c) {
    c.Flags(kClassSealed)
        .Method("get_CurrentDomain", &AppDomain::get_CurrentDomain)
        .Method("add_UnhandledException", &AppDomain::add_UnhandledException)
        .Method("remove_UnhandledException", &AppDomain::remove_UnhandledException);
})

AppDomain* AppDomain::get_CurrentDomain()
{
    static AppDomain* domain = [] {
        AppDomain* made = new AppDomain();
        made->AddRef(); // kept for the life of the process
        return made;
    }();
    return domain;
}

bool RuntimeRaiseUnhandledException(Object* exception)
{
    AppDomain* domain = AppDomain::get_CurrentDomain();
    Ref<Delegate> handlers(domain->UnhandledExceptionHandlers());
    if (!handlers)
        return false;
    Ref<UnhandledExceptionEventArgs> args = New<UnhandledExceptionEventArgs>(exception, true);
    void* arguments[] = {domain, args.Get()};
    Object* raised = nullptr;
    handlers->Invoke(arguments, &raised);
    return true;
}
} // namespace sys
