#include "Runtime/Utilities/RuntimeInitCallbacks.h"

#include <algorithm>
#include <vector>

namespace
{
// Most recently registered first. Zero-initialised, so registration from any
// static initialiser finds it ready.
RuntimeInitCallbacks::Node* g_Head = nullptr;

std::vector<RuntimeInitCallbacks::Node*> SortedNodes()
{
    std::vector<RuntimeInitCallbacks::Node*> nodes;
    for (RuntimeInitCallbacks::Node* node = g_Head; node != nullptr; node = node->next)
        nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const RuntimeInitCallbacks::Node* a, const RuntimeInitCallbacks::Node* b) { return a->order < b->order; });
    return nodes;
}
} // namespace

void RuntimeInitCallbacks::Register(Node* node, Callback init, Callback cleanup, int32_t order, void* userData)
{
    node->order = order;
    node->userData = userData;
    node->init = init;
    node->cleanup = cleanup;
    node->initialized = false;
    node->previous = nullptr;
    node->next = g_Head;
    if (g_Head != nullptr)
        g_Head->previous = node;
    g_Head = node;
}

void RuntimeInitCallbacks::Unregister(Node* node)
{
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else if (g_Head == node)
        g_Head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
}

void RuntimeInitCallbacks::RunInit()
{
    for (Node* node : SortedNodes())
    {
        if (node->init != nullptr && !node->initialized)
            node->init(node->userData);
        node->initialized = true;
    }
}

void RuntimeInitCallbacks::RunCleanup()
{
    std::vector<Node*> nodes = SortedNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    {
        Node* node = *it;
        if (node->cleanup != nullptr && node->initialized)
            node->cleanup(node->userData);
        node->initialized = false;
    }
}
