#pragma once
// The least of the playable graph the bindings check handles against: a node
// carries a version word that changes (by 2) when it is destroyed or reused,
// and a handle remembers the version it was made with.
#include <cstdint>

struct PlayableNode
{
    uint32_t version = 0;
};

struct PlayableHandle
{
    PlayableNode* node = nullptr;
    uint32_t version = 0;

    // The one handle that stands for no playable.
    static const PlayableHandle& Null()
    {
        static PlayableNode s_NullNode;
        static const PlayableHandle s_Null{&s_NullNode, 10};
        return s_Null;
    }
};
