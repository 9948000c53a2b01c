#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Joins and leaves a scene of its own the way renderers do, and records the
// scene's calls.
class SceneProbe : public BaseRenderer
{
public:
    SceneProbe(RendererScene& scene, std::string name, std::vector<std::string>& log)
        : BaseRenderer(kRendererMesh), m_Scene(scene), m_Name(std::move(name)), m_Log(log)
    {
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int) const override { return 0; }
    void RefreshSceneState() override
    {
        if (!IsInScene() && wanted)
            SetSceneHandle(m_Scene.AddRenderer(this));
    }
    void RemoveFromScene() override
    {
        if (IsInScene())
            m_Scene.RemoveRenderer(GetSceneHandle());
        SetSceneHandle(-1);
    }
    void BecameVisible() override { m_Log.push_back(m_Name + ":visible"); }
    void BecameInvisible() override { m_Log.push_back(m_Name + ":invisible"); }
    void Join()
    {
        wanted = true;
        RefreshSceneState();
    }
    void Leave()
    {
        wanted = false;
        RemoveFromScene();
    }

    bool wanted = false;

private:
    RendererScene& m_Scene;
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

TEST(RendererScene, RemovingFromTheMiddleMovesTheLastNodeIntoTheSlot)
{
    RendererScene scene;
    std::vector<std::string> log;
    SceneProbe a(scene, "a", log), b(scene, "b", log), c(scene, "c", log);
    a.Join();
    b.Join();
    c.Join();
    scene.GetBounds()[2] = AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1));

    b.Leave();
    ASSERT_EQ(2u, scene.GetNodeCount());
    EXPECT_EQ(1, c.GetSceneHandle());
    EXPECT_EQ(&c, scene.GetNodes()[1].renderer);
    EXPECT_EQ(5.0f, scene.GetBounds()[1].m_Center.x);

    c.Leave(); // the last one: the arrays only shrink
    ASSERT_EQ(1u, scene.GetNodeCount());
    EXPECT_EQ(0, a.GetSceneHandle());
    a.Leave();
}

TEST(RendererScene, ChangesDuringCullingWaitForThePendingChanges)
{
    RendererScene scene;
    std::vector<std::string> log;
    SceneProbe stays(scene, "stays", log), leaves(scene, "leaves", log), comesBack(scene, "back", log),
        newcomer(scene, "new", log);
    stays.Join();
    leaves.Join();
    comesBack.Join();

    scene.SetCullingInProgress(true);
    newcomer.Join();
    EXPECT_FALSE(newcomer.IsInScene());
    newcomer.Leave(); // added and removed again: absent
    leaves.Leave();
    comesBack.Leave();
    comesBack.Join(); // removed and re-added: present with a new handle
    EXPECT_EQ(3u, scene.GetNodeCount()) << "nothing moves while culling runs";
    scene.SetCullingInProgress(false);
    scene.ApplyPendingChanges();

    ASSERT_EQ(2u, scene.GetNodeCount());
    EXPECT_FALSE(newcomer.IsInScene());
    EXPECT_FALSE(leaves.IsInScene());
    ASSERT_TRUE(comesBack.IsInScene());
    ASSERT_TRUE(stays.IsInScene());
    EXPECT_EQ(&comesBack, scene.GetNodes()[comesBack.GetSceneHandle()].renderer);
    EXPECT_EQ(&stays, scene.GetNodes()[stays.GetSceneHandle()].renderer);
    stays.Leave();
    comesBack.Leave();
}

TEST(RendererScene, VisibilityIsNotifiedOncePerChange)
{
    RendererScene scene;
    std::vector<std::string> log;
    SceneProbe a(scene, "a", log), b(scene, "b", log);
    a.Join();
    b.Join();
    const int32_t both[] = {0, 1};
    const int32_t onlyA[] = {0};

    scene.InvokeBecameVisible(nullptr, 0, both, 2);
    scene.InvokeBecameInvisible();
    scene.InvokeBecameVisible(nullptr, 0, both, 2); // still visible: no second call
    scene.InvokeBecameInvisible();
    scene.InvokeBecameVisible(nullptr, 0, onlyA, 1);
    scene.InvokeBecameInvisible();
    scene.InvokeBecameInvisible(); // no culling pass: a is no longer visible either
    EXPECT_EQ((std::vector<std::string>{"a:visible", "b:visible", "b:invisible", "a:invisible"}), log);
    a.Leave();
    b.Leave();
}

TEST(RendererScene, AnInvalidHandleIsReportedAndChangesNothing)
{
    RendererScene scene;
    std::vector<std::string> log;
    SceneProbe a(scene, "a", log);
    a.Join();
    LogCapture capture;
    EXPECT_EQ(nullptr, scene.RemoveRenderer(1));
    EXPECT_EQ(nullptr, scene.RemoveRenderer(-1));
    EXPECT_EQ((std::vector<std::string>{"Invalid SceneHandle", "Invalid SceneHandle"}), capture.Messages());
    EXPECT_EQ(1u, scene.GetNodeCount());
    scene.RemoveAll();
    EXPECT_FALSE(a.IsInScene());
    EXPECT_EQ(0u, scene.GetNodeCount());
}
} // namespace
