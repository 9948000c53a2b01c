// Deletions deferred across frame ends, in two lists used alternately.
#include "Runtime/GfxDevice/GfxDoubleCache.h"

#include <vector>

namespace
{
struct Pending
{
    void (*destroy)(void*);
    void* object;
};
Mutex g_Mutex;
std::vector<Pending> g_Lists[2];
int g_Current = 0; // the list run at the end of the current frame
} // namespace

void QueueGfxDelayedDeletion(void (*destroy)(void*), void* object)
{
    Mutex::AutoLock lock(g_Mutex);
    g_Lists[1 - g_Current].push_back(Pending{destroy, object});
}

void RunGfxDelayedDeletions()
{
    std::vector<Pending> run;
    {
        Mutex::AutoLock lock(g_Mutex);
        run.swap(g_Lists[g_Current]);
        g_Current = 1 - g_Current;
    }
    for (const Pending& p : run)
        p.destroy(p.object);
}

int GetGfxDelayedDeletionCount()
{
    Mutex::AutoLock lock(g_Mutex);
    return int(g_Lists[0].size() + g_Lists[1].size());
}
