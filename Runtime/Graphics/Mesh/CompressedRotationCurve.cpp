#include "Runtime/Graphics/Mesh/CompressedRotationCurve.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Math/Quaternionf.h"

namespace
{
void AppendQuat(dynamic_array<float>& out, const Quaternionf& q)
{
    out.push_back(q.x);
    out.push_back(q.y);
    out.push_back(q.z);
    out.push_back(q.w);
}
Quaternionf QuatAt(const float* p)
{
    Quaternionf q;
    q.x = p[0], q.y = p[1], q.z = p[2], q.w = p[3];
    return q;
}
bool SameQuat(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void PackRotationCurve(CompressedAnimationCurve& out, const AnimationCurveQuat& curve, const core::string& path)
{
    const int count = curve.GetKeyCount();
    float offset = 0;
    for (int i = 0; i < count; ++i)
        offset = std::min(offset, curve.GetKey(i).time);
    dynamic_array<uint32_t> times(kMemTempAlloc);
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t u = uint32_t((curve.GetKey(i).time - offset) * 100.0f);
        times.push_back(u - previous);
        previous = u;
    }
    EncodeInts(out.m_Times, times.data(), count);

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    bool sameSlopes = true;
    dynamic_array<float> slopes(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        values.push_back(key.value);
        AppendQuat(slopes, key.inSlope);
        sameSlopes &= SameQuat(key.inSlope, key.outSlope);
    }
    EncodeQuats(out.m_Values, values.data(), count);
    if (!sameSlopes)
        for (int i = 0; i < count; ++i)
            AppendQuat(slopes, curve.GetKey(i).outSlope);
    EncodeFloats(out.m_Slopes, slopes.data(), 1, 4, int(slopes.size()), 6, false);
    out.m_PreInfinity = int32_t(curve.m_PreInfinity);
    out.m_PostInfinity = int32_t(curve.m_PostInfinity);
    out.m_Path = path;
}

bool UnpackRotationCurve(const CompressedAnimationCurve& in, AnimationCurveQuat& curve, core::string& path)
{
    const uint32_t count = in.m_Times.m_NumItems;
    const uint32_t slopeCount = in.m_Slopes.m_NumItems;
    if (!in.m_Times.IsValid() || !in.m_Values.IsValid() || !in.m_Slopes.IsValid() || in.m_Values.m_NumItems != count ||
        (uint64_t(slopeCount) != 4ull * count && uint64_t(slopeCount) != 8ull * count))
        return false;
    auto knownWrap = [](int32_t mode) { return mode >= kCurveWrapPingPong && mode <= kCurveWrapDefault; };
    if (!knownWrap(in.m_PreInfinity) || !knownWrap(in.m_PostInfinity))
        return false;

    dynamic_array<uint32_t> times(kMemTempAlloc);
    dynamic_array<Quaternionf> values(kMemTempAlloc);
    dynamic_array<float> slopes(kMemTempAlloc);
    times.resize_uninitialized(count);
    values.resize_uninitialized(count);
    slopes.resize_uninitialized(slopeCount);
    DecodeInts(in.m_Times, times.data());
    DecodeQuats(in.m_Values, values.data());
    DecodeFloats(in.m_Slopes, slopes.data(), 1, 4);

    dynamic_array<KeyframeTpl<Quaternionf>> keys(kMemTempAlloc);
    keys.resize_initialized(count, KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    double sum = 0;
    const bool separateOut = slopeCount == 8 * count;
    for (uint32_t i = 0; i < count; ++i)
    {
        sum += times[i];
        KeyframeTpl<Quaternionf>& key = keys[i];
        key.time = float(sum * 0.01);
        key.value = values[i];
        key.inSlope = QuatAt(slopes.data() + 4 * i);
        key.outSlope = separateOut ? QuatAt(slopes.data() + 4 * count + 4 * i) : key.inSlope;
        key.weightedMode = 0;
        key.inWeight = Quaternionf(kDefaultKeyframeWeight, kDefaultKeyframeWeight, kDefaultKeyframeWeight,
                                   kDefaultKeyframeWeight);
        key.outWeight = key.inWeight;
    }
    curve.m_Curve.assign(keys.begin(), keys.end());
    curve.m_PreInfinity = CurveWrapMode(in.m_PreInfinity);
    curve.m_PostInfinity = CurveWrapMode(in.m_PostInfinity);
    curve.InvalidateCache();
    path = in.m_Path;
    return true;
}
