#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinDeform.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
Matrix4x4f Pose(float tx, float scale, float shear)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = scale;
    m.Get(0, 1) = shear;
    m.Get(1, 2) = -shear;
    m.Get(0, 3) = tx;
    m.Get(2, 3) = 2 * tx;
    return m;
}

TEST(SkinningKernels, NineKernelsMatchAReferenceAndWriteNoFurther)
{
    const Matrix4x4f poses[3] = {Pose(1, 2, 0.5f), Pose(-3, 0.5f, 0.25f), Pose(0.5f, 1, -1)};
    const float weights[4] = {0.5f, 0.25f, 0.125f, 0.125f};
    const int32_t indices[4] = {2, 0, 1, 2};
    for (int bones : {1, 2, 4})
        for (int layout = 0; layout < 3; ++layout)
            for (uint32_t count : {1u, 5u})
            {
                const bool normals = layout >= 1, tangents = layout == 2;
                const uint32_t stride = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0);
                std::vector<float> in(count * stride / 4);
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = 0.1f * float(i) - 1.0f;
                std::vector<uint8_t> influences;
                for (uint32_t v = 0; v < count; ++v)
                {
                    const uint8_t* w = reinterpret_cast<const uint8_t*>(weights);
                    const uint8_t* ix = reinterpret_cast<const uint8_t*>(indices);
                    if (bones == 1)
                        influences.insert(influences.end(), ix, ix + 4);
                    else
                    {
                        influences.insert(influences.end(), w, w + 4 * bones);
                        influences.insert(influences.end(), ix, ix + 4 * bones);
                    }
                }
                std::vector<uint8_t> out(count * stride + 16, 0xAB);
                SkinVerticesScalar(reinterpret_cast<const uint8_t*>(in.data()), out.data(), count, stride, normals,
                                   tangents, bones, influences.data(), poses);
                for (size_t g = count * stride; g < out.size(); ++g)
                    ASSERT_EQ(out[g], 0xAB) << "guard byte " << g;
                for (uint32_t v = 0; v < count; ++v)
                {
                    const float* src = in.data() + v * stride / 4;
                    float got[10];
                    std::memcpy(got, out.data() + v * stride, stride);
                    // reference: the weighted sum of the bones' transforms
                    Vector3f p(0, 0, 0), n(0, 0, 0), t(0, 0, 0);
                    for (int k = 0; k < bones; ++k)
                    {
                        const float w = bones == 1 ? 1.0f : weights[k];
                        const Matrix4x4f& m = poses[indices[k]];
                        p = p + m.MultiplyPoint3(Vector3f(src[0], src[1], src[2])) * w;
                        if (normals)
                            n = n + m.MultiplyVector3(Vector3f(src[3], src[4], src[5])) * w;
                        if (tangents)
                            t = t + m.MultiplyVector3(Vector3f(src[6], src[7], src[8])) * w;
                    }
                    EXPECT_NEAR(got[0], p.x, 1e-5);
                    EXPECT_NEAR(got[2], p.z, 1e-5);
                    if (normals)
                        EXPECT_NEAR(got[4], n.y, 1e-5);
                    if (tangents)
                    {
                        EXPECT_NEAR(got[8], t.z, 1e-5);
                        EXPECT_EQ(got[9], src[9]);
                    }
                }
            }
}

TEST(SkinningKernels, BlendShapeFrameSelection)
{
    BlendShapeData shapes;
    shapes.shapes.resize_initialized(3, MeshBlendShape{});
    shapes.fullWeights = {100.0f, 50.0f, 100.0f};
    MeshBlendShapeChannel one, two;
    one.frameIndex = 0, one.frameCount = 1;
    two.frameIndex = 1, two.frameCount = 2;
    shapes.channels.push_back(one);
    shapes.channels.push_back(two);
    struct Case
    {
        int channel;
        float weight;
        std::vector<std::pair<int, float>> frames;
    };
    const Case cases[] = {
        {0, 50, {{0, 0.5f}}},      {0, 150, {{0, 1.5f}}}, // applied at most at 1
        {1, 75, {{1, 0.5f}, {2, 0.5f}}}, {1, 25, {{1, 0.5f}}},
        {0, 0.00005f, {}},
    };
    for (const Case& c : cases)
    {
        BlendShapeFrameWeight out[2];
        const int n = SelectBlendShapeFrames(shapes, c.channel, c.weight, out);
        ASSERT_EQ(size_t(n), c.frames.size()) << c.weight;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(out[i].frame, c.frames[i].first);
            EXPECT_FLOAT_EQ(out[i].weight, c.frames[i].second);
        }
    }
}

// Four vertices in structure-of-arrays form take what the interleaved
// application gives them: two frames of one channel, entries found by
// vertex index, normals only from frames that have them.
TEST(SkinningKernels, BlendShapesOnFourPointsMatchTheInterleavedForm)
{
    BlendShapeData shapes;
    auto entry = [](float dx, float dn, uint32_t index) {
        return BlendShapeVertex{Vector3f(dx, 2 * dx, 3 * dx), Vector3f(dn, 0, -dn), Vector3f(0, 0, 0), index};
    };
    shapes.vertices = {entry(1, 1, 1), entry(2, 2, 3), entry(4, 4, 0), entry(8, 8, 3)};
    shapes.shapes.push_back(MeshBlendShape{0, 2, true, false});
    shapes.shapes.push_back(MeshBlendShape{2, 2, false, false});
    shapes.fullWeights = {50, 100};
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = 2;
    shapes.channels.push_back(channel);
    const float weights[1] = {75};

    // Vertex v at (v, 10 v, 100 v) with normal (0, 1, 0).
    std::vector<float> in(4 * 6), out(4 * 6);
    for (int v = 0; v < 4; ++v)
    {
        const float p[6] = {float(v), 10.0f * v, 100.0f * v, 0, 1, 0};
        std::copy(p, p + 6, in.begin() + v * 6);
    }
    ApplyBlendShapes(shapes, weights, 1, reinterpret_cast<const uint8_t*>(in.data()),
                     reinterpret_cast<uint8_t*>(out.data()), 4, 24, true, false);

    const uint32_t indices[4] = {3, 2, 1, 0};
    float positions[12], normals[12];
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
        {
            positions[a * 4 + k] = in[indices[k] * 6 + a];
            normals[a * 4 + k] = in[indices[k] * 6 + 3 + a];
        }
    ApplyBlendShapesToPoints(shapes, weights, 1, indices, positions, normals);
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_FLOAT_EQ(out[indices[k] * 6 + a], positions[a * 4 + k]) << "vertex " << indices[k];
            EXPECT_FLOAT_EQ(out[indices[k] * 6 + 3 + a], normals[a * 4 + k]) << "vertex " << indices[k];
        }
    EXPECT_FLOAT_EQ(3 + 0.5f * 2 + 0.5f * 8, positions[0]) << "vertex 3 from both frames";
    EXPECT_FLOAT_EQ(0.5f * 2, normals[0]) << "the second frame has no normals";

    float alone[12] = {};
    ApplyBlendShapesToPoints(shapes, weights, 1, indices, alone, nullptr);
    EXPECT_FLOAT_EQ(0.5f * 1, alone[2]) << "positions without normals";
}

struct DeformFixture
{
    BlendShapeData shapes;
    std::vector<float> in = {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 1, 0};
    DeformFixture()
    {
        shapes.vertices.push_back(BlendShapeVertex{Vector3f(10, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 1});
        shapes.shapes.push_back(MeshBlendShape{0, 1, true, false});
        MeshBlendShapeChannel c;
        c.frameCount = 1;
        shapes.channels.push_back(c);
        shapes.fullWeights.push_back(100);
    }
};

TEST(SkinningKernels, DeformRecords)
{
    DeformFixture f;
    SkinDeformRecord* empty = SkinDeformRecord::Create(0, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty->poses) % 64, 0u);
    EXPECT_EQ(empty->blendShapeWeights, nullptr);
    SkinDeformRecord::Release(empty);

    // blend shapes without bones: the output is the blended input
    SkinDeformRecord* r = SkinDeformRecord::Create(0, 1);
    std::vector<float> out(f.in.size() + 4, -7.0f);
    r->inVertices = reinterpret_cast<const uint8_t*>(f.in.data());
    r->outVertices = reinterpret_cast<uint8_t*>(out.data());
    r->vertexStride = 24;
    r->vertexCount = 2;
    r->hasNormals = true;
    r->blendShapes = &f.shapes;
    r->blendShapeWeights[0] = 50;
    SkinDeformRecord::RunJob(r); // releases it
    EXPECT_EQ(out[6], 4 + 5.0f);
    EXPECT_EQ(out[10], 1 + 0.5f);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[12], -7.0f);

    // bones after blend shapes, one bone moving every vertex by +1 in x
    SkinDeformRecord* s = SkinDeformRecord::Create(1, 1);
    const int32_t bone[2] = {0, 0};
    s->poses[0] = Pose(1, 1, 0);
    s->inVertices = reinterpret_cast<const uint8_t*>(f.in.data());
    s->outVertices = reinterpret_cast<uint8_t*>(out.data());
    s->vertexStride = 24;
    s->vertexCount = 2;
    s->hasNormals = true;
    s->bonesPerVertex = 1;
    s->influences = bone;
    s->blendShapes = &f.shapes;
    s->blendShapeWeights[0] = 100;
    s->releaseAfterJob = false;
    SkinDeformRecord::RunJob(s);
    EXPECT_EQ(out[6], 4 + 10.0f + 1.0f);
    EXPECT_EQ(out[8], 6 + 2.0f);
    // a stride too small for the elements skinned writes nothing
    std::fill(out.begin(), out.end(), -7.0f);
    s->vertexStride = 12;
    s->blendShapeCount = 0;
    s->Deform();
    EXPECT_EQ(out[0], -7.0f);
    SkinDeformRecord::Release(s);
}

TEST(MeshSkin, BoneWeightsCachesAndBounds)
{
    Mesh* m = NewTestObject<Mesh>();
    m->ResizeVertices(2, 0x1);
    SharedMeshData& d = m->GetSharedDataForWrite();
    const float positions[6] = {1, 0, 0, 0, 2, 0};
    std::memcpy(d.m_VertexData.GetDataPtr(), positions, 24);

    LogCapture log;
    BoneWeights4 nine[1] = {};
    EXPECT_FALSE(m->SetBoneWeights(nine, 1));
    EXPECT_EQ(log.Count("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                        "Mesh.vertices array."),
              1u);

    const BoneWeights4 weights[2] = {{{0.5f, 0.5f, 0, 0}, {2, 3, 0, 0}}, {{1, 0, 0, 0}, {3, 0, 0, 0}}};
    ASSERT_TRUE(m->SetBoneWeights(weights, 2));
    const BoneWeights4* four = static_cast<const BoneWeights4*>(m->GetSkin(4));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four[1].boneIndex[0], 3);
    const int32_t* one = static_cast<const int32_t*>(m->GetSkin(1));
    EXPECT_EQ(one[0], 2);
    const float* two = static_cast<const float*>(m->GetSkin(2));
    EXPECT_FLOAT_EQ(two[0], 0.5f);

    // three bind poses and bone index 3: refused until a fourth pose exists
    m->GetSharedDataForWrite().m_BindPose.resize_initialized(3, Matrix4x4f::identity);
    log.Clear();
    EXPECT_TRUE(m->GetCachedBonesBounds().empty());
    EXPECT_EQ(log.Count("Bone index is not within the number of bones."), 1u);
    m->GetSharedDataForWrite().m_BindPose.push_back(Pose(1, 1, 0));
    const dynamic_array<BoundsMinMax>& boxes = m->GetCachedBonesBounds();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_TRUE(boxes[0].IsEmpty());
    EXPECT_EQ(boxes[2].min.x, 1.0f);
    EXPECT_EQ(boxes[2].max.x, 1.0f);
    EXPECT_EQ(boxes[3].min.x, 1.0f); // vertex 1 at x 0, moved by 1
    EXPECT_EQ(boxes[3].max.x, 2.0f);

    const BoneWeights4 negative[2] = {{{1, 0, 0, 0}, {-1, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    m->SetBoneWeights(negative, 2);
    EXPECT_FALSE(m->VerifyBoneIndices(100));
    EXPECT_FALSE(m->VerifyBoneIndices(100));

    ASSERT_TRUE(m->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(m->GetAvailableChannels() & 0x3000, 0u);
    EXPECT_EQ(m->GetSkin(4), nullptr);
    EXPECT_EQ(m->GetBlendShapeChannelIndex(123), -1);
    EXPECT_EQ(m->GetBlendShapeChannelName(-1), "");
    Object::DestroyAndFree(m);
}
} // namespace
