#pragma once
// Stand-in for the outside push-messaging and analytics service: its one
// configure call, the shared instance's delegate, the APNs token hand-over
// and the registration token it derives. Calls are recorded for tests.
#include <string>
#include <vector>

class PushMessagingDelegate
{
public:
    virtual ~PushMessagingDelegate() = default;
    virtual void didReceiveRegistrationToken(const std::string& token) = 0;
};

class PushMessaging
{
public:
    // The payload key carrying the service's message identifier.
    static constexpr const char* kMessageIDKey = "push.message_id";

    static void Configure();
    static PushMessaging& Shared();

    void SetDelegate(PushMessagingDelegate* delegate) { m_Delegate = delegate; }
    PushMessagingDelegate* Delegate() const { return m_Delegate; }
    // Receiving the APNs token makes a registration token and tells the delegate.
    void SetAPNSToken(const std::string& token);
    // Empty before an APNs token arrived.
    const std::string& RegistrationToken() const { return m_RegistrationToken; }

    std::vector<std::string>& RecordedCalls() { return m_Calls; }
    void Reset();

private:
    PushMessagingDelegate* m_Delegate = nullptr;
    std::string m_RegistrationToken;
    std::vector<std::string> m_Calls;
};
