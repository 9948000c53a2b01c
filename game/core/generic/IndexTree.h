#pragma once
// A tree of values addressed by paths of child indices, and a list of items
// looked up by their id.
#include <cstdint>
#include <functional>

#include "Runtime/Containers/dynamic_array.h"
#include "game/core/generic/ItemId.h"
#include "game/core/generic/List.h"

namespace game
{
using IndexPath = dynamic_array<int32_t>;

// One node; a tree is its root node.
template <class T>
class IndexTree : public sys::Object
{
public:
    using Node = IndexTree<T>;
    using Children = List<sys::Ref<Node>>;

    IndexTree() : m_Children(NewList<sys::Ref<Node>>()) {}
    explicit IndexTree(T* value) : m_Children(NewList<sys::Ref<Node>>()), m_Value(value) {}

    Children* get_Children() const { return m_Children.Get(); }
    void set_Children(Children* children) { m_Children = children; }
    T* get_Value() const { return m_Value.Get(); }
    void set_Value(T* value) { m_Value = value; }

    // The empty path is this node; an index outside a node's children gives
    // null. A null path raises NullReferenceException.
    Node* GetByPath(const IndexPath* path)
    {
        if (path == nullptr)
            RaiseNullReference();
        Node* node = this;
        for (int32_t index : *path)
        {
            Children* children = node->m_Children.Get();
            if (index < 0 || index >= children->Count())
                return nullptr;
            node = (*children)[index].Get();
        }
        return node;
    }
    T* GetValueAt(const IndexPath* path)
    {
        Node* node = GetByPath(path);
        return node != nullptr ? node->get_Value() : nullptr;
    }
    sys::Ref<List<sys::Ref<T>>> GetChildValues() const
    {
        auto values = NewList<sys::Ref<T>>(m_Children->Count());
        for (const sys::Ref<Node>& child : *m_Children)
            values->Add(child->m_Value);
        return values;
    }
    sys::Ref<List<sys::Ref<T>>> GetChildValuesAt(const IndexPath* path)
    {
        Node* node = GetByPath(path);
        return node != nullptr ? node->GetChildValues() : nullptr;
    }

    // A path that leads to no node raises NullReferenceException.
    void AddChild(T* value, const IndexPath* path)
    {
        Node* node = GetByPath(path);
        if (node == nullptr)
            RaiseNullReference();
        node->m_Children->Add(sys::New<Node>(value));
    }
    // All new nodes are made first, then appended together.
    void AddChildren(List<sys::Ref<T>>* values, const IndexPath* path)
    {
        Node* node = GetByPath(path);
        if (node == nullptr || values == nullptr)
            RaiseNullReference();
        auto made = NewList<sys::Ref<Node>>(values->Count());
        for (const sys::Ref<T>& value : *values)
            made->Add(sys::New<Node>(value.Get()));
        for (const sys::Ref<Node>& child : *made)
            node->m_Children->Add(child);
    }

    // Level by level below each node: the children's values first, then each
    // child's own search in order. The start node's value is never tested.
    T* FindValue(const std::function<bool(T*)>& predicate) const
    {
        for (const sys::Ref<Node>& child : *m_Children)
            if (predicate(child->m_Value.Get()))
                return child->m_Value.Get();
        for (const sys::Ref<Node>& child : *m_Children)
            if (T* found = child->FindValue(predicate))
                return found;
        return nullptr;
    }

private:
    sys::Ref<Children> m_Children;
    sys::Ref<T> m_Value;
};

// Items whose first field is a 32-bit id; the list is gone after Release.
template <class T>
class IdItemList
{
public:
    IdItemList() : m_Items(NewList<sys::Ref<T>>()) {}
    virtual ~IdItemList() = default;

    List<sys::Ref<T>>* get_Items() const { return m_Items.Get(); }
    void set_Items(List<sys::Ref<T>>* items) { m_Items = items; }
    bool HasItems() const { return static_cast<bool>(m_Items); }
    void Release()
    {
        if (m_Items)
        {
            m_Items->Clear();
            m_Items = nullptr;
        }
    }
    // False after Release; ids are not checked for duplicates.
    bool Add(T* item)
    {
        if (!m_Items)
            return false;
        m_Items->Add(sys::Ref<T>(item));
        return true;
    }
    // The first item with the id.
    bool TryGetById(int32_t id, T*& item) const
    {
        item = nullptr;
        if (!m_Items)
            return false;
        for (const sys::Ref<T>& candidate : *m_Items)
        {
            if (!candidate)
                RaiseNullReference();
            if (ItemIdOf(*candidate) == id)
            {
                item = candidate.Get();
                return true;
            }
        }
        return false;
    }

private:
    sys::Ref<List<sys::Ref<T>>> m_Items;
};
} // namespace game
