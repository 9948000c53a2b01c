#include "Runtime/GameCode/BehaviourManager.h"

namespace
{
bool IsEmpty(const BehaviourListLink& head)
{
    return head.next == &head;
}

void InitHead(BehaviourListLink& head)
{
    head.prev = head.next = &head;
}

void Unlink(BehaviourListLink& node)
{
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = node.next = nullptr;
}

void PushBack(BehaviourListLink& head, BehaviourListLink& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Moves every node of `from` to the end of `to`, in order.
void SpliceBack(BehaviourListLink& to, BehaviourListLink& from)
{
    if (IsEmpty(from))
        return;
    BehaviourListLink* first = from.next;
    BehaviourListLink* last = from.prev;
    first->prev = to.prev;
    to.prev->next = first;
    last->next = &to;
    to.prev = last;
    InitHead(from);
}
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
        delete entry.second;
    m_Lists.clear();
}

void BaseBehaviourManager::MoveToQueue(BehaviourListNode& node, int32_t executionOrder)
{
    Lists*& lists = m_Lists[executionOrder];
    if (lists == nullptr)
    {
        lists = new Lists();
        InitHead(lists->active);
        InitHead(lists->pending);
    }
    if (node.IsInList())
        Unlink(node);
    PushBack(lists->pending, node);
}

void BaseBehaviourManager::RemoveFromQueue(BehaviourListNode& node)
{
    if (node.IsInList())
        Unlink(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        SpliceBack(entry.second->active, entry.second->pending);
}

template<void (Behaviour::*Call)()>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Entries created during the pass are visited when their order comes
    // later; their active lists are empty (newcomers wait in pending).
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        Lists& lists = *it->second;
        BehaviourListLink running;
        InitHead(running);
        SpliceBack(running, lists.active);
        // A node removed meanwhile has left `running` and is not called.
        while (!IsEmpty(running))
        {
            BehaviourListNode& node = static_cast<BehaviourListNode&>(*running.next);
            Unlink(node);
            PushBack(lists.active, node);
            (node.behaviour->*Call)();
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}
