#pragma once
// Process-wide slots for the data the server's responses fill: among them
// the current match info (play mode 10) and the current mode-11 context.
#include "game/data/GameItem.h"
#include "game/ui/MatchInfo.h"

namespace game
{
class ResponseDataHolder
{
public:
    static MatchInfo* get_MatchInfo() { return Slots().matchInfo.Get(); }
    static void set_MatchInfo(MatchInfo* info) { Slots().matchInfo = info; }
    static ItemResult* get_ItemResult() { return Slots().itemResult.Get(); }
    static void set_ItemResult(ItemResult* result) { Slots().itemResult = result; }

private:
    struct Holder
    {
        sys::Ref<MatchInfo> matchInfo;
        sys::Ref<ItemResult> itemResult;
    };
    static Holder& Slots()
    {
        static Holder holder;
        return holder;
    }
};
} // namespace game
