#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshScriptHelpers.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
using namespace MeshScriptHelpers;

class MeshScriptHelpersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sys::RuntimeInitialize("Mesh Script Helpers");
        m_Mesh = CreateMesh(nullptr);
        ASSERT_NE(nullptr, m_Mesh);
    }
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            Object::DestroyAndFree(m_Mesh);
        sys::RuntimeShutdown();
    }
    template<class T>
    static const T* Elements(ScriptingArrayPtr array)
    {
        return static_cast<const T*>(ScriptingArrayElementAddress(array, 0, int32_t(sizeof(T))));
    }
    // A scripting array holding `values`.
    template<class T>
    static ScriptingArrayPtr ArrayOf(const T* values, size_t count)
    {
        ScriptingArrayPtr array = ScriptingNewArray(sys::ValueClass<T>::Get(), int32_t(sizeof(T)), count);
        std::memcpy(ScriptingArrayElementAddress(array, 0, int32_t(sizeof(T))), values, sizeof(T) * count);
        return array;
    }

    Mesh* m_Mesh = nullptr;
};

TEST_F(MeshScriptHelpersTest, ChannelsGoBothWaysAsScriptingArrays)
{
    Mesh& m = *m_Mesh;
    EXPECT_NE(0, m.GetInstanceID());
    EXPECT_FALSE(HasChannel(m, -1));
    EXPECT_FALSE(HasChannel(m, 0));

    // Arrays of the element type the channel and dimension call for.
    const Vector3f positions[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    ScriptingArrayPtr empty = GetAllocArrayFromChannel(m, 0, false, 3);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, ScriptingArrayLength(empty));
    SetArrayForChannel(m, 0, false, 3, ArrayOf(positions, 3), 3);
    ASSERT_EQ(3u, m.GetVertexCount());
    EXPECT_TRUE(HasChannel(m, 0));
    ScriptingArrayPtr read = GetAllocArrayFromChannel(m, 0, false, 3);
    ASSERT_EQ(3u, ScriptingArrayLength(read));
    EXPECT_EQ(positions[2], Elements<Vector3f>(read)[2]);

    // Texture coordinates of two components read as three: the third is 0.
    const Vector2f uvs[3] = {Vector2f(0.5f, 1), Vector2f(2, 3), Vector2f(4, 5)};
    SetArrayForChannel(m, 4, false, 2, ArrayOf(uvs, 3), 3);
    ScriptingArrayPtr wide = GetAllocArrayFromChannel(m, 4, false, 3);
    ASSERT_EQ(3u, ScriptingArrayLength(wide));
    EXPECT_EQ(Vector3f(2, 3, 0), Elements<Vector3f>(wide)[1]);
    EXPECT_EQ(nullptr, GetAllocArrayFromChannel(m, 4, false, 5));
    EXPECT_EQ(nullptr, GetAllocArrayFromChannel(m, 4, false, 1));

    // Colours set as bytes, read as bytes and as floats.
    const ColorRGBA32 colors[3] = {ColorRGBA32(255, 0, 51, 255), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(1, 2, 3, 4)};
    SetArrayForChannel(m, 3, true, 4, ArrayOf(colors, 3), 3);
    EXPECT_EQ(0, std::memcmp(&colors[2], &Elements<ColorRGBA32>(GetAllocArrayFromChannel(m, 3, true, 4))[2], 4));
    const ColorRGBAf first = Elements<ColorRGBAf>(GetAllocArrayFromChannel(m, 3, false, 4))[0];
    EXPECT_FLOAT_EQ(0.2f, first.b);

    // A count past the array, or a blend channel, changes nothing.
    LogCapture log;
    SetArrayForChannel(m, 1, false, 3, ArrayOf(positions, 2), 3);
    EXPECT_FALSE(HasChannel(m, 1));
    SetArrayForChannel(m, kVertexChannelBlendWeights, false, 4, nullptr, 0);
    EXPECT_EQ(1u, log.Count("Mesh component setting not implemented"));
    EXPECT_EQ(2u, log.Count());

    // A null array removes the channel.
    SetArrayForChannel(m, 4, false, 2, nullptr, 0);
    EXPECT_FALSE(HasChannel(m, 4));
    EXPECT_TRUE(HasChannel(m, 3));
}

TEST_F(MeshScriptHelpersTest, IndicesForSubmeshMinusOneAndTheAccessError)
{
    Mesh& m = *m_Mesh;
    m.SetName("probe");
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    m.SetVertices(positions, 4);
    m.SetSubMeshCount(3, false);
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(SetIndices(m, -1, kPrimitiveTriangles, indices, 6, true, 0));
    ASSERT_EQ(1u, m.GetSubMeshCount());
    const dynamic_array<uint32_t> back = GetIndices(m, 0, true);
    ASSERT_EQ(6u, back.size());
    EXPECT_EQ(0, std::memcmp(indices, back.data(), sizeof(indices)));

    LogCapture log;
    PrintErrorCantAccessChannel(m, 1);
    EXPECT_EQ(1u, log.Count("Not allowed to access normals on mesh 'probe' (isReadable is false; Read/Write must be "
                            "enabled in import settings)"));
}
} // namespace
