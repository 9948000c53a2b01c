#include "platform/pushmessaging/PushMessaging.h"

#include <cstdio>

void PushMessaging::Configure()
{
    Shared().m_Calls.push_back("configure");
}

PushMessaging& PushMessaging::Shared()
{
    static PushMessaging instance;
    return instance;
}

void PushMessaging::SetAPNSToken(const std::string& token)
{
    m_Calls.push_back("setAPNSToken");
    // A registration token of our own: the hex of the APNs token's length
    // and first bytes, enough to tell tokens apart in tests.
    char text[64];
    unsigned first = token.empty() ? 0u : static_cast<unsigned char>(token[0]);
    snprintf(text, sizeof(text), "reg-%zu-%02x", token.size(), first);
    m_RegistrationToken = text;
    if (m_Delegate != nullptr)
        m_Delegate->didReceiveRegistrationToken(m_RegistrationToken);
}

void PushMessaging::Reset()
{
    m_Delegate = nullptr;
    m_RegistrationToken.clear();
    m_Calls.clear();
}
