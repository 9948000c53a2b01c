#include "Runtime/Math/PseudoInverse3x3.h"

#include <cmath>
#include <utility>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"

// A = U·Σ·Vᵀ by the fixed-sweep method: Jacobi rotations diagonalise AᵀA
// (giving V), B = A·V has orthogonal columns, Givens rotations reduce B to
// R = Uᵀ·B whose diagonal holds the singular values.
namespace
{
constexpr int kSweeps = 5;
constexpr float kGivensRatio = 5.8284273f; // 3 + 2·sqrt(2)
constexpr float kCosPiOver8 = 0.9238795f;
constexpr float kSinPiOver8 = 0.38268343f;
constexpr float kQuarterTurn = 0.70710677f;
constexpr float kRhoEpsilon = 3.3504208e-21f;
constexpr float kSingularEpsilon = 1e-6f;

// Rotation by the half angle (ch, sh) about axis k, as a quaternion.
Quaternionf AxisRotation(int k, float ch, float sh)
{
    Quaternionf q(0.0f, 0.0f, 0.0f, ch);
    q[k] = sh;
    return q;
}

// Rotation in the plane of p and q, with (p, q, k) a cyclic order of the axes:
// element (p, q) of the matrix is -sin, so it is the turn by +angle about k.
void PlaneRotation(float ch, float sh, float& c, float& s)
{
    c = ch * ch - sh * sh;
    s = 2.0f * ch * sh;
}

// One Jacobi step on the symmetric S for the pair (p, q); accumulates into v.
void JacobiConjugate(Matrix3x3f& S, Quaternionf& v, int p, int q, int k)
{
    float ch = 2.0f * (S.Get(p, p) - S.Get(q, q));
    float sh = S.Get(p, q);
    if (ch * ch > kGivensRatio * sh * sh)
    {
        const float w = 1.0f / std::sqrt(ch * ch + sh * sh);
        ch *= w;
        sh *= w;
    }
    else
    {
        ch = kCosPiOver8;
        sh = kSinPiOver8;
    }
    float c, s;
    PlaneRotation(ch, sh, c, s);

    // S = Gᵀ·S·G with G the plane rotation.
    Matrix3x3f G = Matrix3x3f::identity;
    G.Get(p, p) = c;
    G.Get(p, q) = -s;
    G.Get(q, p) = s;
    G.Get(q, q) = c;
    Matrix3x3f Gt = G;
    Gt.Transpose();
    Gt *= S;
    Gt *= G;
    S = Gt;
    S.Get(p, q) = S.Get(q, p) = 0.5f * (S.Get(p, q) + S.Get(q, p));

    v = v * AxisRotation(k, ch, sh);
}

// Zeroes B(q, p) against B(p, p) with a rotation of rows p and q; accumulates
// into u.
void GivensReduce(Matrix3x3f& B, Quaternionf& u, int p, int q)
{
    const float a1 = B.Get(p, p);
    const float a2 = B.Get(q, p);
    const float rho = std::sqrt(a1 * a1 + a2 * a2);
    float sh = rho > kRhoEpsilon ? a2 : 0.0f;
    float ch = std::fabs(a1) + std::fmax(rho, kRhoEpsilon);
    if (a1 < 0.0f)
        std::swap(sh, ch);
    const float w = 1.0f / std::sqrt(ch * ch + sh * sh);
    ch *= w;
    sh *= w;
    float c, s;
    PlaneRotation(ch, sh, c, s);

    for (int col = 0; col < 3; ++col)
    {
        const float bp = B.Get(p, col), bq = B.Get(q, col);
        B.Get(p, col) = c * bp + s * bq;
        B.Get(q, col) = -s * bp + c * bq;
    }
    // The third axis k, and whether (p, q, k) is cyclic; if not, the plane
    // rotation turns the other way about k.
    const int k = 3 - p - q;
    const bool cyclic = (p + 1) % 3 == q;
    u = u * AxisRotation(k, ch, cyclic ? sh : -sh);
}

// Exchanges columns i and j of B (negating one, so that the change is the
// quarter turn R about the third axis) and applies R to v.
void SwapColumns(Matrix3x3f& B, Quaternionf& v, int i, int j)
{
    const int k = 3 - i - j;
    // With (a, b, k) cyclic, B·R has column a = old column b, column b = -old column a.
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    const Vector3f columnA = B.GetColumn(a), columnB = B.GetColumn(b);
    B.SetColumn(a, columnB);
    B.SetColumn(b, -columnA);
    v = v * AxisRotation(k, kQuarterTurn, kQuarterTurn);
}

float Reciprocal(float x)
{
    return 1.0f / x;
}

Quaternionf NormalizeQuaternion(const Quaternionf& q)
{
    const float inv = 1.0f / std::sqrt(Dot(q, q));
    return Quaternionf(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
}
} // namespace

void PseudoInverse3x3(const Vector4f in[3], Vector4f out[3])
{
    Matrix3x3f A;
    for (int c = 0; c < 3; ++c)
        A.SetColumn(c, Vector3f(in[c].x, in[c].y, in[c].z));

    // 1. S = AᵀA.
    Matrix3x3f S = A;
    S.Transpose();
    S *= A;

    // 2. Jacobi sweeps: each sweep visits the three off-diagonal pairs once.
    Quaternionf qV = Quaternionf::identity;
    for (int sweep = 0; sweep < kSweeps; ++sweep)
    {
        JacobiConjugate(S, qV, 0, 1, 2);
        JacobiConjugate(S, qV, 1, 2, 0);
        JacobiConjugate(S, qV, 2, 0, 1);
    }
    qV = NormalizeQuaternion(qV);

    // 3. B = A·V.
    Matrix3x3f V;
    QuaternionToMatrix(qV, V);
    Matrix3x3f B = A;
    B *= V;

    // 4. Columns by decreasing squared length.
    float rho[3];
    for (int c = 0; c < 3; ++c)
        rho[c] = SqrMagnitude(B.GetColumn(c));
    static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : kPairs)
    {
        if (rho[pair[0]] < rho[pair[1]])
        {
            SwapColumns(B, qV, pair[0], pair[1]);
            std::swap(rho[pair[0]], rho[pair[1]]);
        }
    }

    // 5. R = Uᵀ·B, upper triangular.
    Quaternionf qU = Quaternionf::identity;
    GivensReduce(B, qU, 0, 1);
    GivensReduce(B, qU, 0, 2);
    GivensReduce(B, qU, 1, 2);

    // 6. Σ⁺: singular values below the threshold contribute nothing.
    float inverseSigma[3];
    for (int i = 0; i < 3; ++i)
    {
        const float sigma = B.Get(i, i);
        inverseSigma[i] = std::fabs(sigma) < kSingularEpsilon ? 0.0f : Reciprocal(sigma);
    }

    // 7. A⁺ = V·Σ⁺·Uᵀ.
    QuaternionToMatrix(NormalizeQuaternion(qV), V);
    Matrix3x3f Ut;
    QuaternionToMatrix(NormalizeQuaternion(qU), Ut);
    Ut.Transpose();
    Matrix3x3f result = V;
    result.Scale(Vector3f(inverseSigma[0], inverseSigma[1], inverseSigma[2]));
    result *= Ut;

    for (int c = 0; c < 3; ++c)
    {
        const Vector3f column = result.GetColumn(c);
        out[c] = Vector4f(column.x, column.y, column.z, 0.0f);
    }
}
