#pragma once

#include <cstdint>

// Process-wide objects that must exist before the first frame and go away at
// shutdown in a set order register a node from a static initialiser. The
// runtime start-up runs every init callback once, by ascending order; the
// shutdown runs the cleanup callbacks in the reverse order.
class RuntimeInitCallbacks
{
public:
    typedef void (*Callback)(void* userData);

    // Owned by the registering unit; the registry only links it.
    struct Node
    {
        int32_t order;
        void* userData;
        Callback init;
        Callback cleanup;
        bool initialized;
        Node* next;
        Node* previous;
    };

    static void Register(Node* node, Callback init, Callback cleanup, int32_t order, void* userData);
    static void Unregister(Node* node);

    // Runs the init callbacks of nodes not yet initialised; a node without an
    // init callback is still marked initialised.
    static void RunInit();
    // Runs the cleanup callbacks of initialised nodes, highest order first.
    static void RunCleanup();

    // A node registered by a static object and unlinked when the process exits.
    class StaticRegistration
    {
    public:
        StaticRegistration(Callback init, Callback cleanup, int32_t order, void* userData = nullptr)
        {
            Register(&m_Node, init, cleanup, order, userData);
        }
        ~StaticRegistration() { Unregister(&m_Node); }
        StaticRegistration(const StaticRegistration&) = delete;
        StaticRegistration& operator=(const StaticRegistration&) = delete;

    private:
        Node m_Node{};
    };
};
