// World-space queries and setters against a double-precision reference.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"

namespace
{
struct DQuat
{
    double x, y, z, w;
};
struct DVec
{
    double x, y, z;
};
// Column-major 4x4, affine.
struct DMat
{
    double m[16];
    double& at(int r, int c) { return m[c * 4 + r]; }
    double at(int r, int c) const { return m[c * 4 + r]; }
};

DMat Identity()
{
    DMat d{};
    for (int i = 0; i < 4; ++i)
        d.at(i, i) = 1;
    return d;
}

DMat Mul(const DMat& a, const DMat& b)
{
    DMat o{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                o.at(r, c) += a.at(r, k) * b.at(k, c);
    return o;
}

DMat Rotation(const DQuat& q)
{
    DMat m = Identity();
    m.at(0, 0) = 1 - 2 * (q.y * q.y + q.z * q.z);
    m.at(1, 0) = 2 * (q.x * q.y + q.w * q.z);
    m.at(2, 0) = 2 * (q.x * q.z - q.w * q.y);
    m.at(0, 1) = 2 * (q.x * q.y - q.w * q.z);
    m.at(1, 1) = 1 - 2 * (q.x * q.x + q.z * q.z);
    m.at(2, 1) = 2 * (q.y * q.z + q.w * q.x);
    m.at(0, 2) = 2 * (q.x * q.z + q.w * q.y);
    m.at(1, 2) = 2 * (q.y * q.z - q.w * q.x);
    m.at(2, 2) = 1 - 2 * (q.x * q.x + q.y * q.y);
    return m;
}

DQuat Mul(const DQuat& a, const DQuat& b)
{
    return DQuat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                 a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

DQuat Flip(const DQuat& q, const DVec& s)
{
    const bool nx = s.x < 0, ny = s.y < 0, nz = s.z < 0;
    return DQuat{ny != nz ? -q.x : q.x, nx != nz ? -q.y : q.y, nx != ny ? -q.z : q.z, q.w};
}

// Local values of one node of the reference, in doubles.
struct Node
{
    DVec t;
    DQuat r;
    DVec s;
};

DMat TRS(const Node& n)
{
    DMat m = Rotation(n.r);
    const double s[3] = {n.s.x, n.s.y, n.s.z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.at(r, c) *= s[c];
    m.at(0, 3) = n.t.x;
    m.at(1, 3) = n.t.y;
    m.at(2, 3) = n.t.z;
    return m;
}

// Gauss-Jordan inverse with partial pivoting.
DMat Inverse(DMat a)
{
    DMat inv = Identity();
    for (int c = 0; c < 4; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a.at(r, c)) > std::fabs(a.at(pivot, c)))
                pivot = r;
        for (int k = 0; k < 4; ++k)
        {
            std::swap(a.at(c, k), a.at(pivot, k));
            std::swap(inv.at(c, k), inv.at(pivot, k));
        }
        const double d = a.at(c, c);
        for (int k = 0; k < 4; ++k)
        {
            a.at(c, k) /= d;
            inv.at(c, k) /= d;
        }
        for (int r = 0; r < 4; ++r)
        {
            if (r == c)
                continue;
            const double f = a.at(r, c);
            for (int k = 0; k < 4; ++k)
            {
                a.at(r, k) -= f * a.at(c, k);
                inv.at(r, k) -= f * inv.at(c, k);
            }
        }
    }
    return inv;
}

constexpr double kTolerance = 1e-5;

void ExpectNear(double expected, double actual, const char* what, double scale = 1.0)
{
    EXPECT_NEAR(expected, actual, kTolerance * std::max(scale, std::fabs(expected))) << what;
}

// A chain of `depth` transforms with random local values; scales mix
// mirrored and non-uniform ones.
class WorldReferenceTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        std::mt19937 random(1234u + static_cast<unsigned>(GetParam()));
        std::uniform_real_distribution<double> position(-3, 3), angle(-1, 1), magnitude(0.6, 1.5);
        std::bernoulli_distribution negative(0.25);
        Transform* parent = nullptr;
        for (int i = 0; i < GetParam(); ++i)
        {
            Node n;
            n.t = DVec{position(random), position(random), position(random)};
            DQuat q{angle(random), angle(random), angle(random), angle(random)};
            const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            n.r = DQuat{q.x / len, q.y / len, q.z / len, q.w / len};
            auto component = [&] { return (negative(random) ? -1.0 : 1.0) * magnitude(random); };
            n.s = DVec{component(), component(), component()};
            Transform* t = MakeTransform(("n" + std::to_string(i)).c_str(), parent);
            t->SetLocalPosition(Vector3f(float(n.t.x), float(n.t.y), float(n.t.z)));
            t->SetLocalRotation(Quaternionf(float(n.r.x), float(n.r.y), float(n.r.z), float(n.r.w)));
            t->SetLocalScale(Vector3f(float(n.s.x), float(n.s.y), float(n.s.z)));
            // The reference starts from the values as stored in floats.
            const Vector3f ft = t->GetLocalPosition(), fs = t->GetLocalScale();
            const Quaternionf fr = t->GetLocalRotation();
            n.t = DVec{ft.x, ft.y, ft.z};
            n.r = DQuat{fr.x, fr.y, fr.z, fr.w};
            n.s = DVec{fs.x, fs.y, fs.z};
            nodes.push_back(n);
            transforms.push_back(t);
            parent = t;
        }
    }
    void TearDown() override { DestroyTree(transforms.front()); }

    DMat WorldMatrix() const
    {
        DMat m = Identity();
        for (const Node& n : nodes)
            m = Mul(m, TRS(n));
        return m;
    }
    DQuat WorldRotation() const
    {
        DQuat q = nodes.back().r;
        for (size_t i = nodes.size() - 1; i-- > 0;)
            q = Mul(nodes[i].r, Flip(q, nodes[i].s));
        return q;
    }

    std::vector<Node> nodes;
    std::vector<Transform*> transforms;
};

TEST_P(WorldReferenceTest, PositionRotationAndMatricesMatchTheReference)
{
    Transform& leaf = *transforms.back();
    const DMat world = WorldMatrix();
    const Matrix4x4f l2w = leaf.GetLocalToWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ExpectNear(world.at(r, c), l2w.Get(r, c), "local to world");

    const DMat inverse = Inverse(world);
    const Matrix4x4f w2l = leaf.GetWorldToLocalMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ExpectNear(inverse.at(r, c), w2l.Get(r, c), "world to local");

    const Vector3f p = leaf.GetWorldPosition();
    ExpectNear(world.at(0, 3), p.x, "position x");
    ExpectNear(world.at(1, 3), p.y, "position y");
    ExpectNear(world.at(2, 3), p.z, "position z");

    const DQuat q = WorldRotation();
    Vector3f p2;
    Quaternionf q2;
    leaf.GetWorldPositionAndRotation(p2, q2);
    EXPECT_EQ(p, p2);
    const Quaternionf wr = leaf.GetWorldRotation();
    EXPECT_EQ(wr, q2);
    ExpectNear(q.x, wr.x, "rotation x");
    ExpectNear(q.y, wr.y, "rotation y");
    ExpectNear(q.z, wr.z, "rotation z");
    ExpectNear(q.w, wr.w, "rotation w");

    // The world scale matrix is the world rotation undone from the world
    // basis: R(q)ᵀ · M3.
    const DMat rotation = Rotation(q);
    const Matrix3x3f scale = leaf.GetWorldScaleMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            double expected = 0;
            for (int k = 0; k < 3; ++k)
                expected += rotation.at(k, r) * world.at(k, c);
            ExpectNear(expected, scale.Get(r, c), "world scale matrix");
        }
    const Vector3f lossy = leaf.GetWorldScaleApprox();
    EXPECT_EQ(scale.Get(0, 0), lossy.x);
    EXPECT_EQ(scale.Get(2, 2), lossy.z);

    // Points both ways.
    const DVec point{0.5, -1.25, 2.0};
    const Vector3f toWorld = leaf.PointToWorld(Vector3f(0.5f, -1.25f, 2.0f));
    const double wx = world.at(0, 0) * point.x + world.at(0, 1) * point.y + world.at(0, 2) * point.z + world.at(0, 3);
    ExpectNear(wx, toWorld.x, "point to world");
    // Going back through every level loses what float rounding lost at the
    // size of the world coordinates.
    const Vector3f back = leaf.PointToLocal(toWorld);
    const double size = std::max(1.0, std::fabs(wx) + std::fabs(world.at(0, 3)));
    ExpectNear(point.x, back.x, "point back x", size);
    ExpectNear(point.y, back.y, "point back y", size);
    ExpectNear(point.z, back.z, "point back z", size);
    const Vector3f vector = leaf.VectorToWorld(Vector3f(0.5f, -1.25f, 2.0f));
    ExpectNear(wx - world.at(0, 3), vector.x, "vector to world");

    // Directions: rotations only, mirrored on the parents' negative axes;
    // the way back undoes them exactly.
    const Vector3f direction = leaf.DirectionToWorld(Vector3f(0.0f, 0.6f, 0.8f));
    EXPECT_NEAR(1.0f, Magnitude(direction), 1e-5f);
    const Vector3f returned = leaf.DirectionToLocal(direction);
    EXPECT_NEAR(0.0f, returned.x, 1e-5f);
    EXPECT_NEAR(0.6f, returned.y, 1e-5f);
    EXPECT_NEAR(0.8f, returned.z, 1e-5f);

    // Rigid matrices from the world pose.
    const Matrix4x4f rigid = leaf.GetLocalToWorldMatrixNoScale();
    const Matrix4x4f rigidInverse = leaf.GetWorldToLocalMatrixNoScale();
    const Vector3f roundTrip = rigidInverse.MultiplyPoint3(rigid.MultiplyPoint3(Vector3f(1, 2, 3)));
    EXPECT_NEAR(1.0f, roundTrip.x, 1e-4f);
    EXPECT_NEAR(3.0f, roundTrip.z, 1e-4f);

    // The world class: parity of mirrors, non-uniform wins over uniform.
    uint32_t expectedClass = 0;
    bool mirrored = false;
    for (const Node& n : nodes)
    {
        const uint32_t c = TransformHierarchy::ClassifyScale(Vector3f(float(n.s.x), float(n.s.y), float(n.s.z)));
        expectedClass |= c & 3;
        mirrored ^= (c & 4) != 0;
    }
    if (mirrored)
        expectedClass |= 4;
    if (expectedClass & 2)
        expectedClass &= ~1u;
    EXPECT_EQ(expectedClass, leaf.GetWorldTransformType());
}

TEST_P(WorldReferenceTest, WorldSettersLandWhereAsked)
{
    Transform& leaf = *transforms.back();
    const Vector3f target(1.5f, -2.0f, 0.25f);
    const Quaternionf rotation(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    // Conversions into the parent's space round at the size of the chain.
    const DMat world = WorldMatrix();
    const double size = std::max({1.0, std::fabs(world.at(0, 3)), std::fabs(world.at(1, 3)), std::fabs(world.at(2, 3))});
    leaf.SetWorldPosition(target);
    const Vector3f p = leaf.GetWorldPosition();
    ExpectNear(target.x, p.x, "x", size);
    ExpectNear(target.y, p.y, "y", size);
    ExpectNear(target.z, p.z, "z", size);
    leaf.SetWorldRotation(rotation);
    const Quaternionf q = leaf.GetWorldRotation();
    // q and -q are the same rotation.
    const double sign = Dot(q, rotation) < 0 ? -1 : 1;
    ExpectNear(rotation.y, sign * q.y, "rotation y");
    ExpectNear(rotation.w, sign * q.w, "rotation w");
    EXPECT_TRUE(leaf.SetWorldPositionAndRotation(Vector3f(0, 0, 0), Quaternionf::identity));
    ExpectNear(0, leaf.GetWorldPosition().x, "pose x", size);
}

INSTANTIATE_TEST_SUITE_P(Depths, WorldReferenceTest, testing::Values(1, 2, 8, 16));

class WorldEdgeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        parent = MakeTransform("parent");
        child = MakeTransform("child", parent);
    }
    void TearDown() override { DestroyTree(parent); }
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(WorldEdgeTest, MirroredParentFlipsRotationAndDirection)
{
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    const Quaternionf local(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f);
    child->SetLocalRotation(local);
    const Quaternionf world = child->GetWorldRotation();
    EXPECT_FLOAT_EQ(local.x, world.x);
    EXPECT_FLOAT_EQ(-local.y, world.y);
    EXPECT_FLOAT_EQ(-local.z, world.z);
    EXPECT_FLOAT_EQ(local.w, world.w);

    child->SetLocalRotation(Quaternionf::identity);
    const Vector3f d = child->DirectionToWorld(Vector3f(1, 0, 0));
    EXPECT_EQ(Vector3f(-1, 0, 0), d);
    EXPECT_EQ(Vector3f(1, 0, 0), child->DirectionToLocal(d));
}

TEST_F(WorldEdgeTest, CollapsedAxesGiveZeroNeverInfinity)
{
    for (float collapsed : {0.0f, 1e-10f})
    {
        SCOPED_TRACE(collapsed);
        child->SetLocalPosition(Vector3f::zero);
        parent->SetLocalScale(Vector3f(collapsed, 1, 1));
        const Vector3f local = child->PointToLocal(Vector3f(5, 2, 3));
        EXPECT_EQ(0.0f, local.x);
        EXPECT_EQ(2.0f, local.y);
        const Matrix4x4f m = child->GetWorldToLocalMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(m[i])) << i;
        child->SetWorldPosition(Vector3f(7, 1, 1));
        EXPECT_EQ(0.0f, child->GetLocalPosition().x);
    }
}

TEST_F(WorldEdgeTest, VectorsScaleDirectionsDoNot)
{
    parent->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(Vector3f(2, 4, 6), child->VectorToWorld(Vector3f(1, 2, 3)));
    EXPECT_EQ(Vector3f(0, 0, 1), child->DirectionToWorld(Vector3f(0, 0, 1)));
}

TEST_F(WorldEdgeTest, RotatedChildUnderStretchedParentHasShearedScaleMatrix)
{
    parent->SetLocalScale(Vector3f(1, 2, 1));
    child->SetLocalEulerAngles(Vector3f(0, 0, 45), kOrderZXY);
    const Matrix3x3f m = child->GetWorldScaleMatrix();
    const float expected[3][3] = {{1.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[r][c], m.Get(r, c), 1e-5f) << r << "," << c;
    const Vector3f lossy = child->GetWorldScaleApprox();
    EXPECT_NEAR(1.5f, lossy.x, 1e-5f);
    EXPECT_NEAR(1.5f, lossy.y, 1e-5f);
    EXPECT_NEAR(1.0f, lossy.z, 1e-5f);
}

TEST_F(WorldEdgeTest, RootWorldValuesAreItsLocalValues)
{
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalEulerAngles(Vector3f(10, 20, 30), kOrderZXY);
    parent->SetLocalScale(Vector3f(2, 3, 4));
    EXPECT_EQ(Vector3f(1, 2, 3), parent->GetWorldPosition());
    EXPECT_EQ(parent->GetLocalRotation(), parent->GetWorldRotation());
    const Vector3f lossy = parent->GetWorldScaleApprox();
    EXPECT_NEAR(2.0f, lossy.x, 1e-5f);
    EXPECT_NEAR(3.0f, lossy.y, 1e-5f);
    EXPECT_NEAR(4.0f, lossy.z, 1e-5f);
    const Vector3f euler = parent->GetLocalEulerAngles(kOrderZXY);
    EXPECT_NEAR(10.0f, euler.x, 1e-3f);
    EXPECT_NEAR(30.0f, euler.z, 1e-3f);
}

// Re-parenting with the world pose kept fits the local scale to the world
// rotation-and-scale, non-uniform and mirrored parents included.
TEST_F(WorldEdgeTest, KeepingTheWorldPoseAcrossScaledParents)
{
    child->SetLocalPosition(Vector3f(1, 2, 3));
    Transform* other = MakeTransform("other");
    other->SetLocalPosition(Vector3f(10, 0, 0));
    other->SetLocalEulerAngles(Vector3f(0, 90, 0), kOrderZXY);
    other->SetLocalScale(Vector3f(-2, 2, 2));
    const Vector3f before = child->GetWorldPosition();
    const Vector3f lossyBefore = child->GetWorldScaleApprox();
    ASSERT_TRUE(child->ChangeParent(other, Transform::kWorldPositionStays));
    const Vector3f after = child->GetWorldPosition();
    EXPECT_NEAR(before.x, after.x, 1e-5f);
    EXPECT_NEAR(before.y, after.y, 1e-5f);
    EXPECT_NEAR(before.z, after.z, 1e-5f);
    const Vector3f lossyAfter = child->GetWorldScaleApprox();
    EXPECT_NEAR(lossyBefore.x, lossyAfter.x, 1e-5f);
    EXPECT_NEAR(lossyBefore.y, lossyAfter.y, 1e-5f);
    EXPECT_NEAR(lossyBefore.z, lossyAfter.z, 1e-5f);
    child->ChangeParent(parent, Transform::kLocalPositionStays);
    DestroyTree(other);
}
}
