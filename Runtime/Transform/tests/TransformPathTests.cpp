// Lookup by slash-separated paths of game-object names, and path building.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"

namespace
{
// Cam
//   era
// root
//   A (inactive)
//   A
//     B
//   C
//     D
//       E
class TransformPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cam = MakeObject("Cam");
        era = MakeObject("era", cam);
        root = MakeObject("root");
        a1 = MakeObject("A", root);
        a1->Deactivate(0);
        a2 = MakeObject("A", root);
        b = MakeObject("B", a2);
        c = MakeObject("C", root);
        d = MakeObject("D", c);
        e = MakeObject("E", d);
    }
    void TearDown() override
    {
        DestroyObject(cam);
        DestroyObject(root);
    }
    static Transform* T(GameObject* go) { return go != nullptr ? go->QueryTransform() : nullptr; }

    GameObject *cam, *era, *root, *a1, *a2, *b, *c, *d, *e;
};

TEST_F(TransformPathTest, RelativeAndAbsoluteLookups)
{
    struct Row
    {
        const char* from;
        const char* path;
        bool activeOnly;
        const char* expected; // name path of the result, or null
    };
    const Row rows[] = {
        // empty path and parents
        {"root", "", true, "root"},
        {"D", "..", false, "root/C"},
        {"root", "..", false, nullptr},
        {"root", "../C", false, nullptr},
        {"E", "../../D/E", false, "root/C/D/E"},
        // names that start with dots are ordinary names
        {"root", ".", false, nullptr},
        {"root", "...", false, nullptr},
        // the first A is inactive: with activeOnly the second one answers
        {"root", "A", true, "root/A"},
        {"root", "A/B", true, "root/A/B"},
        // without activeOnly the first A matches, but only the second leads on
        {"root", "A/B", false, "root/A/B"},
        {"root", "C/D/E", true, "root/C/D/E"},
        {"root", "C/X", true, nullptr},
        {"root", "c", true, nullptr},
        // absolute: a leading '/' finds roots only
        {"D", "/root/C", true, "root/C"},
        {"root", "/C", true, nullptr},
        // without it any active game object can start the path
        {"", "C/D", true, "root/C/D"},
        // the first name is compared as a prefix of the path
        {"", "/Camera", true, "Cam/era"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.from) + " " + row.path);
        Transform* from = nullptr;
        for (GameObject* go : {cam, era, root, a2, b, c, d, e})
            if (std::string(go->GetName()) == row.from)
                from = T(go);
        Transform* found = from != nullptr ? from->FindByPath(row.path, row.activeOnly) : FindActiveTransformByPath(row.path);
        if (row.expected == nullptr)
        {
            EXPECT_EQ(nullptr, found);
            continue;
        }
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(std::string(row.expected), std::string(found->FindRoot().GetName()) + (found->GetParent() ? "/" : "") +
                                                   found->BuildPathTo(&found->FindRoot()).c_str());
    }
}

TEST_F(TransformPathTest, BuildsPathsBelowAnAncestor)
{
    EXPECT_EQ("C/D/E", std::string(T(e)->BuildPathTo(T(root)).c_str()));
    EXPECT_EQ("D/E", std::string(T(e)->BuildPathTo(T(c)).c_str()));
    EXPECT_EQ("", std::string(T(e)->BuildPathTo(T(e)).c_str()));
    // An ancestor that is not one: the whole chain.
    EXPECT_EQ("root/C/D/E", std::string(T(e)->BuildPathTo(T(cam)).c_str()));
}

TEST(TransformPath, DeepLookupsStopAtTheNestingLimit)
{
    // A chain of 2,100 transforms named "n": the lookup of the whole chain
    // nests past the limit and gives up instead of exhausting the stack.
    GameObject* top = MakeObject("top");
    Transform* const first = top->QueryTransform();
    Transform* t = first;
    for (int i = 0; i < 2100; ++i)
        t = MakeTransform("n", t);
    std::string path;
    for (int i = 0; i < 2100; ++i)
        path += i == 0 ? "n" : "/n";
    EXPECT_EQ(nullptr, first->FindByPath(path.c_str(), false));
    path.resize(2 * 1000 - 1);
    EXPECT_NE(nullptr, first->FindByPath(path.c_str(), false));
    DestroyObject(top);
}
}
