#pragma once
// The least a player card needs of two objects other areas own: the card's
// detail object (its part-0 flag and the values the card forwards) and its
// state object (a state code, 2 at creation, and three values).
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerCardDetail : public sys::Object
{
public:
    PlayerCardDetail(int32_t templateId, int32_t linkKey) : TemplateId(templateId), LinkKey(linkKey) {}

    void Reset()
    {
        Part0Loaded = false;
        Number = 0;
    }
    sys::Ref<PlayerCardDetail> Clone() const
    {
        sys::Ref<PlayerCardDetail> copy = sys::New<PlayerCardDetail>(TemplateId, LinkKey);
        copy->Part0Loaded = Part0Loaded;
        copy->Number = Number;
        return copy;
    }

    int32_t TemplateId;
    int32_t LinkKey;
    bool Part0Loaded = false;
    int32_t Number = 0;
};

class CardState : public sys::Object
{
public:
    void Set(int32_t a, int32_t b, int32_t c)
    {
        RowId = a;
        ValueB = b;
        ValueC = c;
    }
    sys::Ref<CardState> Clone() const
    {
        sys::Ref<CardState> copy = sys::New<CardState>();
        copy->Set(RowId, ValueB, ValueC);
        return copy;
    }

    int32_t Code = 2;
    int32_t RowId = 0;
    int32_t ValueB = 0;
    int32_t ValueC = 0;
};
} // namespace game
