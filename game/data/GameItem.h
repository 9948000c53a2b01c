#pragma once
// The game data object of a play mode, with the least its callers read: the
// level entry (the level row of the item's own level) and that entry's
// score. The mode-11 context result holds the item. The score is a match
// object; it is kept as an object here and typed by the match code.
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class LevelEntry : public sys::Object
{
public:
    sys::Ref<sys::Object> Score; // the entry's MatchScore
};

class GameItem : public sys::Object
{
public:
    // Null when the item has no level entry.
    LevelEntry* GetLevelEntry() const { return Level.Get(); }
    sys::Ref<LevelEntry> Level;
};

class ItemResult : public sys::Object
{
public:
    GameItem* get_Item() const { return Item.Get(); }
    sys::Ref<GameItem> Item;
};
} // namespace game
