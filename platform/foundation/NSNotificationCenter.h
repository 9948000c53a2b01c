#pragma once

// The default notification centre: observers register for a name and receive
// every notification posted under it, in registration order, on the posting
// thread. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct NSNotification
{
    std::string name;
    const void* object = nullptr;
    // What the poster attached (a dictionary, a token, an error...), or empty.
    std::any userInfo;
};

class NSNotificationCenter
{
public:
    typedef std::function<void(const NSNotification&)> Handler;

    static NSNotificationCenter& DefaultCenter();

    // `observer` identifies the registration for RemoveObserver.
    void AddObserver(const void* observer, const std::string& name, Handler handler);
    // Every registration of the observer (all names).
    void RemoveObserver(const void* observer);
    void PostNotification(const std::string& name, const void* object, std::any userInfo = {});

    size_t ObserverCount(const std::string& name) const;
    void RemoveAllObservers();

private:
    struct Entry
    {
        const void* observer;
        std::string name;
        Handler handler;
        bool removed;
    };
    std::vector<Entry> m_Entries;
    int m_PostDepth = 0; // removed entries are erased by the outermost post
};
