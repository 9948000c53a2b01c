#include "Runtime/Math/AnimationCurveUtility.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Math/ScalarMath.h"

namespace
{
// A key with zero slopes, default weights and no weighting.
template<class T>
KeyframeTpl<T> PlainKey(float time, const T& value)
{
    return KeyframeTpl<T>(time, value);
}

// The flat segment and the times outside it need no interpolation: true when
// out was filled that way.
template<class T>
bool SplitTrivially(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time, bool keepLeftWhole,
                    KeyframeTpl<T>& out)
{
    bool flat = true;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        flat = flat && CurveComponent(left.value, i) == CurveComponent(right.value, i) && CurveComponent(left.outSlope, i) == 0.0f &&
               CurveComponent(right.inSlope, i) == 0.0f;
    if (flat)
    {
        out = keepLeftWhole ? left : PlainKey(time, left.value);
        out.time = time;
        return true;
    }
    const float s = (time - left.time) / (right.time - left.time);
    if (s < -1e-5f || s > 1.00001f)
    {
        out = PlainKey(time, s < 0.0f ? left.value : right.value);
        return true;
    }
    return false;
}

// Stepped sides hold the left value: per component, or for a quaternion the
// whole value when any component is stepped. Affected slopes become +inf.
template<class T>
void ApplySteppedSplit(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, KeyframeTpl<T>& out)
{
    bool anyStepped = false;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        if (CurveComponent(left.outSlope, i) == kInfinity || CurveComponent(right.inSlope, i) == kInfinity)
        {
            anyStepped = true;
            CurveComponent(out.value, i) = CurveComponent(left.value, i);
            CurveComponent(out.inSlope, i) = CurveComponent(out.outSlope, i) = kInfinity;
        }
    }
    if (anyStepped && std::is_same_v<T, Quaternionf>)
        out.value = left.value;
}

template<class T>
void SetLinearTangentsOfPair(KeyframeTpl<T>& a, KeyframeTpl<T>& b)
{
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float slope = (CurveComponent(a.value, i) - CurveComponent(b.value, i)) / (a.time - b.time);
        CurveComponent(a.outSlope, i) = slope;
        CurveComponent(b.inSlope, i) = slope;
    }
}

template<class T>
bool HasFiniteEnds(const AnimationCurveTpl<T>& curve)
{
    const int count = curve.GetKeyCount();
    return count > 0 && std::isfinite(curve.GetKey(0).time) && std::isfinite(curve.GetKey(count - 1).time);
}
} // namespace

template<class T>
void SplitSegmentHermite(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time, KeyframeTpl<T>& out)
{
    if (SplitTrivially(left, right, time, false, out))
        return;

    const float dt = right.time - left.time;
    const float s = (time - left.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    out = PlainKey(time, left.value);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float y0 = CurveComponent(left.value, i), y1 = CurveComponent(right.value, i);
        const float m0 = CurveComponent(left.outSlope, i), m1 = CurveComponent(right.inSlope, i);
        CurveComponent(out.value, i) = (2.0f * s3 - 3.0f * s2 + 1.0f) * y0 + (s3 - 2.0f * s2 + s) * dt * m0 +
                          (s3 - s2) * dt * m1 + (3.0f * s2 - 2.0f * s3) * y1;
        float slope = 5729578.0f;
        if (dt > 1.7453293e-7f)
            slope = ((6.0f * s2 - 6.0f * s) * y0 + (3.0f * s2 - 4.0f * s + 1.0f) * dt * m0 +
                     (3.0f * s2 - 2.0f * s) * dt * m1 + (6.0f * s - 6.0f * s2) * y1) /
                    dt;
        CurveComponent(out.inSlope, i) = CurveComponent(out.outSlope, i) = slope;
    }
    ApplySteppedSplit(left, right, out);
}

template<class T>
void SplitSegmentWeighted(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time, KeyframeTpl<T>& out,
                          KeyframeTpl<T>& outLeft, KeyframeTpl<T>& outRight)
{
    outLeft = left;
    outRight = right;
    if (SplitTrivially(left, right, time, true, out))
        return;

    const float dt = right.time - left.time;
    const float s = (time - left.time) / dt;
    out = PlainKey(time, left.value);
    out.weightedMode = kWeightedBoth;
    outLeft.weightedMode |= kWeightedOut;
    outRight.weightedMode |= kWeightedIn;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float w1 = (left.weightedMode & kWeightedOut) ? CurveComponent(left.outWeight, i) : kDefaultKeyframeWeight;
        const float w2 = (right.weightedMode & kWeightedIn) ? CurveComponent(right.inWeight, i) : kDefaultKeyframeWeight;
        const float y0 = CurveComponent(left.value, i), y1 = CurveComponent(right.value, i);
        const float d0 = dt * CurveComponent(left.outSlope, i), d1 = dt * CurveComponent(right.inSlope, i);
        if (d0 == kInfinity || d1 == kInfinity)
        {
            CurveComponent(out.inWeight, i) = CurveComponent(out.outWeight, i) = 0.0f;
            CurveComponent(out.value, i) = y0;
            CurveComponent(out.inSlope, i) = CurveComponent(out.outSlope, i) = kInfinity;
            CurveComponent(outLeft.outWeight, i) = 0.0f;
            CurveComponent(outRight.inWeight, i) = 0.0f;
            continue;
        }

        // Split the time and value Béziers at the parameter where time is reached.
        const float u = SolveBezierTime(s, w1, 1.0f - w2);
        const float t1 = w1, t2 = 1.0f - w2;
        const float p0 = y0, p1 = y0 + d0 * w1, p2 = y1 - d1 * w2, p3 = y1;
        const float t01 = Lerp(0.0f, t1, u), t12 = Lerp(t1, t2, u), t23 = Lerp(t2, 1.0f, u);
        const float p01 = Lerp(p0, p1, u), p12 = Lerp(p1, p2, u), p23 = Lerp(p2, p3, u);
        const float t012 = Lerp(t01, t12, u), t123 = Lerp(t12, t23, u);
        const float p012 = Lerp(p01, p12, u), p123 = Lerp(p12, p23, u);
        const float p0123 = Lerp(p012, p123, u);

        CurveComponent(out.value, i) = p0123;
        const float slope = (p123 - p012) / (t123 - t012) / dt;
        CurveComponent(out.inSlope, i) = CurveComponent(out.outSlope, i) = slope;
        CurveComponent(out.inWeight, i) = (s - t012) / s;
        CurveComponent(out.outWeight, i) = (t123 - s) / (1.0f - s);
        CurveComponent(outLeft.outWeight, i) = t01 / s;
        CurveComponent(outRight.inWeight, i) = (1.0f - t23) / (1.0f - s);
    }
    ApplySteppedSplit(left, right, out);
}

template<class T>
bool CopyCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end)
{
    typedef KeyframeTpl<T> Key;
    if (!HasFiniteEnds(source))
        return false;
    const int count = source.GetKeyCount();
    const float first = source.GetKey(0).time, last = source.GetKey(count - 1).time;
    const float a = std::fmin(std::fmax(start, first), last);
    const float b = std::fmin(std::fmax(end, first), last);
    if (std::fabs(a - b) <= 0.001f)
        return false;

    int i = source.FindClosestKeyIndex(a);
    int j = source.FindClosestKeyIndex(b);
    const float ta = source.GetKey(i).time, tb = source.GetKey(j).time;
    if (b - tb > 0.001f && j != count - 1)
        ++j;
    if (ta - a > 0.001f && i > 0)
        --i;
    // A range given end first can leave j before i: nothing to copy.
    if (j < i)
        return false;
    destination.Assign(&source.GetKey(i), &source.GetKey(j) + 1);

    dynamic_array<Key>& keys = destination.m_Curve;
    // Stripping may have left too few keys to hold a segment.
    if (std::fabs(a - ta) > 0.001f && keys.size() >= 2)
    {
        Key cut, adjustedLeft, adjustedRight;
        if (IsWeightedSegment(keys[0], keys[1]))
        {
            SplitSegmentWeighted(keys[0], keys[1], a, cut, adjustedLeft, adjustedRight);
            keys[1] = adjustedRight;
        }
        else
            SplitSegmentHermite(keys[0], keys[1], a, cut);
        keys[0] = cut;
    }
    if (std::fabs(b - tb) > 0.001f && keys.size() >= 2)
    {
        const size_t n = keys.size();
        Key cut, adjustedLeft, adjustedRight;
        if (IsWeightedSegment(keys[n - 2], keys[n - 1]))
        {
            SplitSegmentWeighted(keys[n - 2], keys[n - 1], b, cut, adjustedLeft, adjustedRight);
            keys[n - 2] = adjustedLeft;
        }
        else
            SplitSegmentHermite(keys[n - 2], keys[n - 1], b, cut);
        keys[n - 1] = cut;
    }

    for (Key& key : keys)
        key.time -= start;
    destination.InvalidateCache();
    return HasFiniteEnds(destination);
}

template<class T>
void AddLoopKey(AnimationCurveTpl<T>& curve, float time)
{
    if (!HasFiniteEnds(curve))
        return;
    const KeyframeTpl<T>& firstKey = curve.GetKey(0);
    KeyframeTpl<T> loop(time, firstKey.value);
    loop.inSlope = loop.outSlope = firstKey.outSlope;
    curve.InsertKey(loop);
    RecalculateLoopTangent(curve, 0, 0.0f);
    RecalculateLoopTangent(curve, curve.GetKeyCount() - 1, 0.0f);
}

template<class T>
void RecalculateLoopTangent(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    KeyframeTpl<T>* keys = curve.m_Curve.data();
    const KeyframeTpl<T>& previous = keys[index == 0 ? count - 2 : index - 1];
    const KeyframeTpl<T>& next = keys[index == count - 1 ? 1 : index + 1];
    KeyframeTpl<T>& key = keys[index];

    // The time differences are taken as they are: across the wrap one of them
    // is negative.
    const float dp = key.time - previous.time;
    const float dn = next.time - key.time;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float sp = std::fabs(dp) > 1e-5f ? (CurveComponent(key.value, i) - CurveComponent(previous.value, i)) / dp : 0.0f;
        const float sn = std::fabs(dn) > 1e-5f ? (CurveComponent(next.value, i) - CurveComponent(key.value, i)) / dn : 0.0f;
        const float slope = (bias + 1.0f) * 0.5f * sp + (1.0f - bias) * 0.5f * sn;
        CurveComponent(key.inSlope, i) = CurveComponent(key.outSlope, i) = slope;
    }
    curve.InvalidateCache();
}

template<class T>
void SetLinearTangents(AnimationCurveTpl<T>& curve)
{
    for (int k = 0; k + 1 < curve.GetKeyCount(); ++k)
        SetLinearTangentsOfPair(curve.m_Curve[k], curve.m_Curve[k + 1]);
    curve.InvalidateCache();
}

template<class T>
bool HasWeightedKeys(const AnimationCurveTpl<T>& curve)
{
    if (curve.GetKeyCount() < 2)
        return false;
    for (int k = 0; k < curve.GetKeyCount(); ++k)
        if (curve.GetKey(k).weightedMode != kWeightedNone)
            return true;
    return false;
}

template<class T>
bool BakeWeightedSegments(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float rate)
{
    const int count = source.GetKeyCount();
    if (count < 2)
        return false;

    dynamic_array<KeyframeTpl<T>>& out = destination.m_Curve;
    // Appends a key and gives it and the key before it a straight line.
    auto appendLinear = [&out](const KeyframeTpl<T>& key) {
        out.push_back(key);
        SetLinearTangentsOfPair(out[out.size() - 2], out[out.size() - 1]);
    };

    bool baked = false;
    for (int k = 0; k + 1 < count; ++k)
    {
        const KeyframeTpl<T>& left = source.GetKey(k);
        const KeyframeTpl<T>& right = source.GetKey(k + 1);
        if (!IsWeightedSegment(left, right))
        {
            if (baked)
                out.push_back(right);
            continue;
        }
        if (!baked)
            for (int i = 0; i < k; ++i)
                out.push_back(source.GetKey(i));
        out.push_back(PlainKey(left.time, left.value));

        // Sample numbers counted in double stay exact far beyond float's 2^24.
        const double firstSample = std::floor(double(left.time * rate + 0.5f));
        const double endSample = std::floor(double(right.time * rate + 0.5f));
        if (std::isfinite(firstSample) && std::isfinite(endSample))
        {
            for (double i = firstSample + 1.0; i < endSample; i += 1.0)
            {
                const float time = float(i) / rate;
                appendLinear(PlainKey(time, source.EvaluateAt(time)));
            }
        }
        appendLinear(PlainKey(right.time, right.value));
        baked = true;
    }
    if (baked)
        destination.InvalidateCache();
    return baked;
}

#define INSTANTIATE_CURVE_UTILITIES(T)                                                                               \
    template void SplitSegmentHermite(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float, KeyframeTpl<T>&);         \
    template void SplitSegmentWeighted(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float, KeyframeTpl<T>&,         \
                                       KeyframeTpl<T>&, KeyframeTpl<T>&);                                            \
    template bool CopyCurveRange(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);                  \
    template void AddLoopKey(AnimationCurveTpl<T>&, float);                                                          \
    template void RecalculateLoopTangent(AnimationCurveTpl<T>&, int, float);                                         \
    template void SetLinearTangents(AnimationCurveTpl<T>&);                                                          \
    template bool HasWeightedKeys(const AnimationCurveTpl<T>&);                                                      \
    template bool BakeWeightedSegments(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float);

INSTANTIATE_CURVE_UTILITIES(float)
INSTANTIATE_CURVE_UTILITIES(Vector3f)
INSTANTIATE_CURVE_UTILITIES(Quaternionf)
#undef INSTANTIATE_CURVE_UTILITIES
