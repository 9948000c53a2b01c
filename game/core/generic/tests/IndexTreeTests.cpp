#include <gtest/gtest.h>

#include <string>

#include "game/core/generic/IndexTree.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
struct Value : sys::Object
{
    explicit Value(std::string name, int32_t id = 0) : name(std::move(name)), id(id) {}
    std::string name;
    int32_t id;
};

using Tree = game::IndexTree<Value>;

game::IndexPath Path(std::initializer_list<int32_t> indices)
{
    return game::IndexPath(indices);
}

std::string Name(Value* value)
{
    return value != nullptr ? value->name : "null";
}
} // namespace

TEST(IndexTree, PathsAddressNodes)
{
    auto root = sys::New<Tree>();
    game::IndexPath empty;
    EXPECT_EQ(root->GetByPath(&empty), root.Get());
    auto zero = Path({0}), minusOne = Path({-1});
    EXPECT_EQ(root->GetByPath(&zero), nullptr);

    auto values = game::NewList<sys::Ref<Value>>();
    values->Add(sys::New<Value>("a"));
    values->Add(sys::New<Value>("b"));
    root->AddChildren(values.Get(), &empty);
    auto c = sys::New<Value>("c");
    root->AddChild(c.Get(), &zero);

    struct Row
    {
        std::initializer_list<int32_t> path;
        const char* value;
    };
    const Row rows[] = {{{}, "null"}, {{0}, "a"}, {{1}, "b"}, {{0, 0}, "c"}, {{-1}, "null"}, {{2}, "null"}, {{0, 1}, "null"}, {{1, 0}, "null"}};
    for (const Row& row : rows)
    {
        auto path = Path(row.path);
        EXPECT_EQ(Name(root->GetValueAt(&path)), row.value) << row.value;
    }
    auto children = root->GetChildValuesAt(&zero);
    ASSERT_TRUE(children);
    ASSERT_EQ(children->Count(), 1);
    EXPECT_EQ((*children)[0].Get(), c.Get());
    EXPECT_FALSE(root->GetChildValuesAt(&minusOne));

    // A path to no node, a null path, a null value list.
    auto none = Path({5});
    EXPECT_THROW(root->AddChild(c.Get(), &none), sys::ScriptException);
    EXPECT_THROW(root->GetByPath(nullptr), sys::ScriptException);
    EXPECT_THROW(root->AddChildren(nullptr, &empty), sys::ScriptException);
}

TEST(IndexTree, FindValueSearchesTheFirstLevelFirst)
{
    auto root = sys::New<Tree>(sys::New<Value>("root", 1).Get());
    game::IndexPath empty;
    auto zero = Path({0});
    root->AddChild(sys::New<Value>("a", 2).Get(), &empty);
    root->AddChild(sys::New<Value>("deep", 3).Get(), &zero);
    root->AddChild(sys::New<Value>("b", 3).Get(), &empty);
    EXPECT_EQ(Name(root->FindValue([](Value* v) { return v->id == 3; })), "b");
    EXPECT_EQ(Name(root->FindValue([](Value* v) { return v->name == "deep"; })), "deep");
    // The start node's own value is never tested.
    EXPECT_EQ(root->FindValue([](Value* v) { return v->id == 1; }), nullptr);
}

TEST(IdItemList, LookupByIdAndRelease)
{
    game::IdItemList<Value> list;
    auto first = sys::New<Value>("first", 4), second = sys::New<Value>("second", 4);
    EXPECT_TRUE(list.Add(first.Get()));
    EXPECT_TRUE(list.Add(second.Get()));
    Value* found = nullptr;
    EXPECT_TRUE(list.TryGetById(4, found));
    EXPECT_EQ(found, first.Get());
    EXPECT_FALSE(list.TryGetById(5, found));
    EXPECT_EQ(found, nullptr);
    list.Release();
    EXPECT_FALSE(list.HasItems());
    EXPECT_FALSE(list.Add(first.Get()));
    found = first.Get();
    EXPECT_FALSE(list.TryGetById(4, found));
    EXPECT_EQ(found, nullptr);
}
