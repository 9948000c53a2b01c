#pragma once
// The delayed call manager (manager-table slot 8): callbacks bound to an
// object, run once their time is due (optionally not before the next frame)
// in the player-loop passes their mode names. Calls whose object has been
// destroyed meanwhile are dropped with their cleanup. Main thread only.
#include <cstdint>
#include <set>

#include "Runtime/BaseClasses/GameManager.h"

class Object;

class DelayedCallManager : public GlobalGameManager
{
public:
    // Answers 1 when the call is over and its user data may be released, 0
    // when it handed the user data on.
    typedef int32_t (*Callback)(Object* object, void* userData);
    typedef void (*Cleanup)(void* userData);
    typedef bool (*Match)(void* recordUserData, void* userData);

    // Mode bits.
    enum : uint32_t
    {
        kRunFixedFrameRate = 1,   // fixed-rate pass, fixed-step clock
        kRunDynamicFrameRate = 2, // dynamic-rate passes, frame clock
        kRunStartupFrame = 4,
        kWaitForNextFrame = 8,
        kAfterLoadingCompleted = 16,
        kEndOfFrame = 32,
        kRunOnClear = 64, // runs once more at clearing while its object exists
    };

    struct Record
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        Callback callback;
        Cleanup cleanup;
        int32_t objectInstanceId;
        uint32_t mode;
        int32_t timestamp;
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // Clears (see Clear), then empties the table slot.
    void PrepareForDestroy() override;

    // Due at `delay` seconds on the mode's clock; a NaN time is due at once.
    void CallDelayed(Callback callback, int32_t objectInstanceId, void* userData, Cleanup cleanup, uint32_t mode, float delay,
                     float repeatRate);
    // Removes the object's records of that callback (for which `match`, when
    // given, answers true), running each one's cleanup.
    void CancelCallDelayed(int32_t objectInstanceId, Callback callback, Match match, void* userData);
    void CancelCallDelayed2(int32_t objectInstanceId, Callback callbackA, Callback callbackB);
    bool HasDelayedCall(int32_t objectInstanceId, Callback callback, Match match, void* userData) const;
    // The pass for the mode bits of `mask`.
    void Update(uint32_t mask);
    // Runs the records with kRunOnClear whose object exists, and every
    // record's cleanup; the set ends empty.
    void Clear();

    size_t GetCallCount() const { return m_Calls.size(); }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    struct EarlierTime
    {
        bool operator()(const Record& a, const Record& b) const { return a.time < b.time; }
    };
    // Equal times keep their insertion order.
    typedef std::multiset<Record, EarlierTime> CallSet;

    // Moves the pass cursor past the record first.
    void Erase(CallSet::iterator it);
    template<class Predicate>
    void RemoveWhere(Predicate matches);

    CallSet m_Calls;
    CallSet::iterator m_Cursor; // the record the running pass looks at next
    int32_t m_PassCounter;
};

// The manager in table slot 8 (which must hold one).
DelayedCallManager& GetDelayedCallManager();
// Destroys the object after `delay` seconds (mode 67).
void DestroyObjectDelayed(Object* object, float delay);
