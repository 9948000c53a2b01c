#pragma once
// The user's collections of owned entities (one may be selected, some are
// valid for a limited time) and the tally of the ids their elements refer to.
#include <cstdint>
#include <functional>

#include "game/core/generic/List.h"
#include "game/data/OwnedEntity.h"

namespace game
{
// T derives from OwnedEntity. Searches by id take the first entity with it.
template <class T>
class OwnedEntityList
{
public:
    OwnedEntityList() : m_Items(NewList<sys::Ref<T>>()) {}
    virtual ~OwnedEntityList() = default;

    List<sys::Ref<T>>* get_Items() const { return m_Items.Get(); }
    int32_t get_Count() const { return m_Items->Count(); }
    T* get_Selected() const { return m_Selected.Get(); }
    void set_Selected(T* entity) { m_Selected = entity; }
    T* get_SelectedItem() const { return get_Selected(); }
    int32_t get_SelectedId() const { return m_Selected ? m_Selected->get_id() : 0; }

    // The collections reload through OnRefresh.
    virtual bool Refresh() { return OnRefresh(); }
    virtual int32_t GetDefaultId() const { return 0; }

    void Clear()
    {
        m_Items->Clear();
        m_Selected = nullptr;
    }
    // A null entity, and an owned time-limited one with no validity left, are
    // not added. Duplicate ids are allowed.
    void Add(T* entity)
    {
        if (entity == nullptr)
            return;
        if (entity->get_timeLimited() && entity->get_owned() && entity->get_validSeconds() < 1)
            return;
        m_Items->Add(sys::Ref<T>(entity));
    }
    // The entity's own flag is cleared; the list's selection is left as it is.
    bool Remove(int32_t id)
    {
        int32_t index = IndexOf(id);
        if (index < 0)
            return false;
        (*m_Items)[index]->SetSelected(false);
        m_Items->RemoveAt(index);
        return true;
    }
    bool Select(int32_t id)
    {
        T* found = Find(id);
        if (found == nullptr)
            return false;
        if (m_Selected)
            m_Selected->SetSelected(false);
        m_Selected = found;
        found->SetSelected(true);
        return true;
    }
    bool Contains(int32_t id) const { return IndexOf(id) >= 0; }
    T* Find(int32_t id) const
    {
        int32_t index = IndexOf(id);
        return index >= 0 ? (*m_Items)[index].Get() : nullptr;
    }
    // Drops owned time-limited entities whose timer has run out; an expired
    // selection is cleared.
    void RemoveExpired()
    {
        auto expired = NewList<sys::Ref<T>>();
        for (const sys::Ref<T>& entity : *m_Items)
            if (entity->get_timeLimited() && entity->get_owned() && entity->get_timer().IsExpired())
                expired->Add(entity);
        for (const sys::Ref<T>& entity : *expired)
        {
            if (m_Selected && m_Selected->get_id() == entity->get_id())
                m_Selected = nullptr;
            m_Items->Remove(entity);
        }
    }
    // Owns the entity again with a new count and validity (its timer restarts
    // when it is time-limited); false when no entity has the id.
    bool Renew(int32_t id, int32_t /*unused*/, int32_t count, int32_t validSeconds)
    {
        T* entity = Find(id);
        if (entity == nullptr)
            return false;
        entity->Renew(true, entity->get_timeLimited(), count, validSeconds);
        return true;
    }

protected:
    virtual bool OnRefresh() { return false; }

private:
    int32_t IndexOf(int32_t id) const
    {
        for (int32_t i = 0; i < m_Items->Count(); ++i)
            if ((*m_Items)[i]->get_id() == id)
                return i;
        return -1;
    }

    sys::Ref<List<sys::Ref<T>>> m_Items;
    sys::Ref<T> m_Selected;
};

template <class U>
using EntityPredicate = std::function<bool(U*)>;

// U implements IHasId.
template <class U>
class ReferencedIdSet
{
public:
    // Tallies the ids of the elements the predicate accepts (all of them
    // without one); both tallies are emptied first.
    void Collect(List<sys::Ref<U>>* list, const EntityPredicate<U>& predicate)
    {
        Clear();
        if (list == nullptr)
            return;
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            U* element = (*list)[i].Get();
            if (!predicate || predicate(element))
            {
                if (element == nullptr)
                    RaiseNullReference();
                m_Collected.Add(static_cast<const IHasId*>(element)->get_Id());
            }
        }
    }
    void AddExtra(int32_t id) { m_Extra.Add(id); }
    void RemoveExtra(int32_t id) { m_Extra.Remove(id); }
    void Clear()
    {
        m_Collected.Clear();
        m_Extra.Clear();
    }
    const IdTally& get_Collected() const { return m_Collected; }
    const IdTally& get_Extra() const { return m_Extra; }

    // Every id of both tallies once, the collected ones first; records whose
    // count fell to 0 still count.
    sys::Ref<List<int32_t>> GetAllIds() const
    {
        auto ids = NewList<int32_t>();
        IdTally seen;
        for (const IdTally* tally : {&m_Collected, &m_Extra})
            for (int32_t i = 0; i < tally->RecordCount(); ++i)
            {
                int32_t id = tally->RecordAt(i)->id;
                if (seen.Contains(id))
                    continue;
                ids->Add(id);
                seen.Add(id);
            }
        return ids;
    }

private:
    IdTally m_Collected;
    IdTally m_Extra;
};
} // namespace game
