#pragma once
// Intrusive doubly linked lists of audio objects: each object embeds one
// node per list it can join, so joining and leaving never allocate.

template<class T>
struct AudioListNode
{
    explicit AudioListNode(T* owner = nullptr) : owner(owner) {}
    ~AudioListNode() { Unlink(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    bool IsInList() const { return prev != nullptr; }
    void Unlink()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }

    AudioListNode* prev = nullptr;
    AudioListNode* next = nullptr;
    T* owner;
};

template<class T>
class AudioList
{
public:
    typedef AudioListNode<T> Node;
    AudioList() { m_Root.prev = m_Root.next = &m_Root; }
    ~AudioList() { Clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    bool empty() const { return m_Root.next == &m_Root; }
    // Moves the node to the tail (out of whatever list held it).
    void push_back(Node& node)
    {
        node.Unlink();
        node.prev = m_Root.prev;
        node.next = &m_Root;
        m_Root.prev->next = &node;
        m_Root.prev = &node;
    }
    Node* first() { return m_Root.next != &m_Root ? m_Root.next : nullptr; }
    Node* last() { return m_Root.prev != &m_Root ? m_Root.prev : nullptr; }
    Node* nextOf(Node* node) { return node->next != &m_Root ? node->next : nullptr; }
    int size() const
    {
        int n = 0;
        for (const Node* node = m_Root.next; node != &m_Root; node = node->next)
            ++n;
        return n;
    }
    void Clear()
    {
        while (!empty())
            m_Root.next->Unlink();
    }
    // Calls f(owner) for each member; the next member is taken before the
    // call, so f may unlink the current one.
    template<class F>
    void ForEach(F f)
    {
        for (Node* node = first(); node != nullptr;)
        {
            Node* following = nextOf(node);
            f(node->owner);
            node = following;
        }
    }

private:
    Node m_Root;
};
