#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/ScalarMath.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
// A quaternion curve steps as a whole when any slope of the segment is
// stepped; the other types step component by component.
template<class T>
inline bool SteppedWhole(const T& leftOut, const T& rightIn)
{
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        for (int i = 0; i < 4; ++i)
            if (CurveComponent(leftOut, i) == kInfinity || CurveComponent(rightIn, i) == kInfinity)
                return true;
    }
    return false;
}

inline bool SteppedComponent(float leftOut, float rightIn)
{
    return leftOut == kInfinity || rightIn == kInfinity;
}

// Where a side is stepped the segment holds the left key's value.
template<class T>
void ApplySteppedComponents(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, T& value)
{
    if (SteppedWhole(left.outSlope, right.inSlope))
    {
        value = left.value;
        return;
    }
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (SteppedComponent(CurveComponent(left.outSlope, i), CurveComponent(right.inSlope, i)))
            CurveComponent(value, i) = CurveComponent(left.value, i);
}

template<class T>
bool HasNonFiniteComponent(const T& v)
{
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (!std::isfinite(CurveComponent(v, i)))
            return true;
    return false;
}

template<class T>
T EvaluateCache(const CurveCacheTpl<T>& cache, float time)
{
    const float x = time - cache.time;
    T v;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        CurveComponent(v, i) = ((CurveComponent(cache.coeff[0], i) * x + CurveComponent(cache.coeff[1], i)) * x + CurveComponent(cache.coeff[2], i)) * x +
                  CurveComponent(cache.coeff[3], i);
    return v;
}

// A cache that holds value from start to end.
template<class T>
void SetConstantCache(CurveCacheTpl<T>& cache, float start, float end, const T& value)
{
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveValueFilled<T>(0.0f);
    cache.coeff[3] = value;
}

inline float RepeatTime(float time, float first, float last)
{
    const float range = last - first;
    const float c = time - first;
    return first + (c - range * std::floor(c / range));
}

// Cube root of a negative number taken as the negated root of its magnitude.
inline double CubeRoot(double v)
{
    const double root = std::exp(std::log(std::fabs(v)) / 3.0);
    return v < 0.0 ? -root : root;
}

inline bool InUnitRange(float s)
{
    return s >= 0.0f && s <= 1.0f;
}

float BezierInterpolateComponent(float u, float p0, float m0, float w1, float p1, float m1, float w2)
{
    const float s = SolveBezierTime(u, w1, 1.0f - w2);
    const float r = 1.0f - s;
    return r * r * r * p0 + 3.0f * s * r * r * (p0 + m0 * w1) + 3.0f * s * s * r * (p1 - m1 * w2) + s * s * s * p1;
}

CurveWrapMode WrapModeFromScripting(int wrapMode)
{
    switch (wrapMode)
    {
    case 0: return kCurveWrapDefault;
    case 2: return kCurveWrapRepeat;
    case 4: return kCurveWrapPingPong;
    default: return kCurveWrapClamp;
    }
}

int WrapModeToScripting(CurveWrapMode mode)
{
    switch (mode)
    {
    case kCurveWrapPingPong: return 4;
    case kCurveWrapRepeat: return 2;
    case kCurveWrapDefault: return 0;
    default: return 8;
    }
}
} // namespace

float SolveBezierTime(float u, float w1, float x2)
{
    const float c = 3.0f * w1;
    const float b = 3.0f * x2 - 6.0f * w1;
    const float a = 3.0f * w1 - 3.0f * x2 + 1.0f;
    const float fallback = u < 0.5f ? 0.0f : 1.0f;

    if (std::fabs(a) > 0.001f)
    {
        // Cardano on the depressed cubic.
        const float f = -b / (3.0f * a);
        const float q = f * f * f + (b * c + 3.0f * a * u) / (6.0f * a * a);
        const float r = c / (3.0f * a) - f * f;
        const float d = q * q + r * r * r;
        if (d >= 0.0f)
        {
            const float sqrtD = std::sqrt(d);
            const float s = f + float(CubeRoot(q + sqrtD)) + float(CubeRoot(q - sqrtD));
            return InUnitRange(s) ? s : fallback;
        }
        const float angle = std::atan2(std::sqrt(-d), q);
        const float g = float(CubeRoot(std::sqrt(q * q - d)));
        const float third = angle / 3.0f;
        for (float offset : {0.0f, 2.0943952f, -2.0943952f})
        {
            const float s = f + 2.0f * g * std::cos(third + offset);
            if (InUnitRange(s))
                return s;
        }
        return fallback;
    }
    if (std::fabs(b) > 0.001f)
    {
        const float e = std::sqrt(c * c + 4.0f * b * u);
        const float first = (-c - e) / (2.0f * b);
        if (InUnitRange(first))
            return first;
        const float second = (e - c) / (2.0f * b);
        return InUnitRange(second) ? second : fallback;
    }
    return std::fabs(c) > 0.001f ? u / c : 0.0f;
}

template<class T>
T HermiteInterpolate(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time)
{
    const float dx = right.time - left.time;
    float u = 0.0f;
    if (dx != 0.0f)
        u = (time - left.time) / dx;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = u3 - u2;
    const float h11 = 3.0f * u2 - 2.0f * u3;
    T v;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float a = dx != 0.0f ? dx * CurveComponent(left.outSlope, i) : 0.0f;
        const float b = dx != 0.0f ? dx * CurveComponent(right.inSlope, i) : 0.0f;
        CurveComponent(v, i) = h00 * CurveComponent(left.value, i) + h10 * a + h01 * b + h11 * CurveComponent(right.value, i);
    }
    return v;
}

template<class T>
T BezierInterpolate(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time)
{
    const float dx = right.time - left.time;
    if (dx == 0.0f)
        return left.value;
    const float u = (time - left.time) / dx;
    T v;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float w1 = (left.weightedMode & kWeightedOut) ? CurveComponent(left.outWeight, i) : kDefaultKeyframeWeight;
        const float w2 = (right.weightedMode & kWeightedIn) ? CurveComponent(right.inWeight, i) : kDefaultKeyframeWeight;
        CurveComponent(v, i) = BezierInterpolateComponent(u, CurveComponent(left.value, i), dx * CurveComponent(left.outSlope, i), w1, CurveComponent(right.value, i),
                                             dx * CurveComponent(right.inSlope, i), w2);
    }
    return v;
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl(MemLabelId label)
    : m_Curve(label), m_PreInfinity(kCurveWrapClamp), m_PostInfinity(kCurveWrapClamp), m_RotationOrder(kOrderZXY)
{
}

template<class T>
T AnimationCurveTpl<T>::EvaluateAt(float time, Cache* cache) const
{
    const int count = GetKeyCount();
    if (count == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_Cache;
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCache(c, time);

    if (count == 0)
        return CurveValueFilled<T>(0.0f);
    const float first = m_Curve[0].time;
    const float last = m_Curve[count - 1].time;
    if (!std::isfinite(first) || !std::isfinite(last))
        return CurveValueFilled<T>(0.0f);

    float wrapped = time;
    if (time >= last)
    {
        if (m_PostInfinity == kCurveWrapRepeat)
        {
            wrapped = RepeatTime(time, first, last);
            wrapped = wrapped < first ? first : (wrapped > last ? last : wrapped);
        }
        else if (m_PostInfinity == kCurveWrapClamp)
        {
            SetConstantCache(c, last, kInfinity, m_Curve[count - 1].value);
            return EvaluateCache(c, time);
        }
        else
            return EvaluateWithoutCache(time);
    }
    else if (time < first)
    {
        if (m_PreInfinity == kCurveWrapRepeat)
            wrapped = RepeatTime(time, first, last);
        else if (m_PreInfinity == kCurveWrapClamp)
        {
            SetConstantCache(c, time - 1000.0f, first, m_Curve[0].value);
            return EvaluateCache(c, time);
        }
        else
            return EvaluateWithoutCache(time);
    }

    int left, right;
    FindSegment(wrapped, c.index, left, right);
    if (IsWeightedSegment(m_Curve[left], m_Curve[right]))
        return EvaluateWithoutCache(time);
    // The segment shifted into the lap that holds time.
    CalculateCacheData(c, left, right, time - wrapped);
    return EvaluateCache(c, time);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float time, Cache* cache) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return CurveValueFilled<T>(0.0f);
    if (count == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_ClampCache;
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCache(c, time);

    if (time > m_Curve[count - 1].time)
        SetConstantCache(c, m_Curve[count - 1].time, kInfinity, m_Curve[count - 1].value);
    else if (time < m_Curve[0].time)
        SetConstantCache(c, time - 1000.0f, m_Curve[0].time, m_Curve[0].value);
    else
    {
        int left, right;
        FindSegment(time, c.index, left, right);
        if (IsWeightedSegment(m_Curve[left], m_Curve[right]))
            return EvaluateWithoutCache(time);
        CalculateCacheData(c, left, right, 0.0f);
    }
    return EvaluateCache(c, time);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    const int count = GetKeyCount();
    if (count == 0)
        return CurveValueFilled<T>(0.0f);
    if (count == 1)
        return m_Curve[0].value;

    const float wrapped = WrapTime(time);
    int left, right;
    FindSegment(wrapped, m_Cache.index, left, right);
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[right];
    T value = IsWeightedSegment(l, r) ? BezierInterpolate(l, r, wrapped)
                                                                : HermiteInterpolate(l, r, wrapped);
    ApplySteppedComponents(l, r, value);
    return value;
}

template<class T>
void AnimationCurveTpl<T>::FindSegment(float time, int hint, int& left, int& right) const
{
    const int count = GetKeyCount();
    const int lastIndex = count - 1;
    // A hint from a cache that outlived an edit may lie beyond the keys.
    if (hint >= 0 && hint < count)
    {
        if (time > m_Curve[hint].time)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (hint + i + 1 < count && m_Curve[hint + i + 1].time > time)
                {
                    left = hint + i;
                    right = std::min(hint + i + 1, lastIndex);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                if (hint - i >= 0 && m_Curve[hint - i].time <= time)
                {
                    left = hint - i;
                    right = std::min(hint - i + 1, lastIndex);
                    return;
                }
            }
        }
    }

    const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                                             [](float t, const Keyframe& key) { return t < key.time; });
    const int k = int(found - m_Curve.begin());
    // Rounding in a wrapped time can put it just before the first key.
    left = std::max(k - 1, 0);
    right = std::min(k, lastIndex);
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const
{
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[right];
    cache.index = left;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // Keys closer than 1e-4 are treated as 1e-4 apart.
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float dx2 = dx * dx;
    const float dx3 = dx2 * dx;
    const bool steppedWhole = SteppedWhole(l.outSlope, r.inSlope);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float m1 = CurveComponent(l.outSlope, i);
        const float m2 = CurveComponent(r.inSlope, i);
        const float p = CurveComponent(l.value, i);
        if (steppedWhole || SteppedComponent(m1, m2))
        {
            CurveComponent(cache.coeff[0], i) = CurveComponent(cache.coeff[1], i) = CurveComponent(cache.coeff[2], i) = 0.0f;
            CurveComponent(cache.coeff[3], i) = p;
            continue;
        }
        const float dy = CurveComponent(r.value, i) - p;
        CurveComponent(cache.coeff[0], i) = (m1 * dx + m2 * dx - 2.0f * dy) / dx3;
        CurveComponent(cache.coeff[1], i) = (3.0f * dy - 2.0f * m1 * dx - m2 * dx) / dx2;
        CurveComponent(cache.coeff[2], i) = m1;
        CurveComponent(cache.coeff[3], i) = p;
    }
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float time) const
{
    if (m_Curve.empty())
        return time;
    const float first = m_Curve[0].time;
    const float last = m_Curve[GetKeyCount() - 1].time;
    CurveWrapMode mode;
    if (first > time)
        mode = m_PreInfinity;
    else if (time > last)
        mode = m_PostInfinity;
    else
        return time;

    const float range = last - first;
    const float c = time - first;
    if (mode == kCurveWrapClamp)
        return first > time ? first : last;
    if (mode == kCurveWrapPingPong)
    {
        const float folded = c - 2.0f * range * std::floor(c / (2.0f * range)) - range;
        return first + (range - std::fabs(folded));
    }
    return first + (c - range * std::floor(c / range));
}

template<class T>
int AnimationCurveTpl<T>::InsertKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                             [](const Keyframe& k, float t) { return k.time < t; });
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    const int index = int(found - m_Curve.begin());
    m_Curve.insert(found, key);
    return index;
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int count = GetKeyCount();
    if (count == 0 || time <= m_Curve[0].time || time >= m_Curve[count - 1].time)
        return -1;
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                             [](const Keyframe& k, float t) { return k.time < t; });
    return std::clamp(int(found - m_Curve.begin()) - 1, 0, count - 2);
}

template<class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    const float oldTime = m_Curve[index].time;
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + index);

    Keyframe moved = key;
    const int count = GetKeyCount();
    const int e = FindIndex(key.time);
    if (e >= 0)
    {
        // Landing within 1e-5 of a neighbour keeps the old time.
        const int lastIndex = count - 1;
        auto closeTo = [&](int i) { return std::fabs(m_Curve[std::min(i, lastIndex)].time - key.time) < 1e-5f; };
        if ((e >= 1 && closeTo(e - 1)) || closeTo(e) || (e + 1 < count && closeTo(e + 1)) || closeTo(lastIndex))
            moved.time = oldTime;
    }

    int newIndex = InsertKey(moved);
    if (newIndex < 0)
    {
        // The time is taken by the first or last key: the key stays where it
        // was rather than being lost.
        moved.time = oldTime;
        newIndex = InsertKey(moved);
        if (newIndex < 0)
        {
            m_Curve.insert(m_Curve.begin() + index, moved);
            newIndex = index;
        }
    }
    return newIndex;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(const Keyframe* first, const Keyframe* last)
{
    m_Curve.erase(first, last);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.assign(first, last);
    StripInvalidKeys();
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetKeysAndSort(const Keyframe* keys, int count)
{
    Assign(keys, keys + std::max(count, 0));
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::StripInvalidKeys()
{
    Keyframe* kept = std::remove_if(m_Curve.begin(), m_Curve.end(), [](const Keyframe& key) {
        return !std::isfinite(key.time) || HasNonFiniteComponent(key.value);
    });
    m_Curve.erase(kept, m_Curve.end());
}

template<class T>
int AnimationCurveTpl<T>::FindClosestKeyIndex(float time) const
{
    const int count = GetKeyCount();
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                             [](const Keyframe& k, float t) { return k.time < t; });
    if (found == m_Curve.end())
        return count - 1;
    const int n = int(found - m_Curve.begin());
    const int m = std::max(n - 1, 0);
    return std::fabs(m_Curve[n].time - time) < std::fabs(m_Curve[m].time - time) ? n : m;
}

template<class T>
typename AnimationCurveTpl<T>::KeyframeContainer AnimationCurveTpl<T>::GetKeysView()
{
    KeyframeContainer view(m_Curve.get_memory_label());
    if (!m_Curve.empty())
        view.assign_external(m_Curve.begin(), m_Curve.end());
    return view;
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve[GetKeyCount() - 1].time};
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeFromScripting(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeFromScripting(wrapMode);
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return WrapModeToScripting(m_PreInfinity);
}

template<class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return WrapModeToScripting(m_PostInfinity);
}

template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        {
            CurveComponent(key.inSlope, i) /= factor;
            CurveComponent(key.outSlope, i) /= factor;
        }
    }
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
int AnimationCurveTpl<T>::MoveKeyChecked(int index, const Keyframe& key, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (index < 0 || index >= GetKeyCount())
    {
        *exception = sys::NewException("System", "IndexOutOfRangeException", "MoveKey");
        return 0;
    }
    return MoveKey(index, key);
}

template<class T>
typename AnimationCurveTpl<T>::Keyframe AnimationCurveTpl<T>::GetKeyChecked(int index,
                                                                         ScriptingExceptionPtr* exception) const
{
    *exception = nullptr;
    if (index < 0 || index >= GetKeyCount())
    {
        *exception = sys::NewException("System", "IndexOutOfRangeException", "GetKey");
        return Keyframe(0.0f, CurveValueFilled<T>(0.0f));
    }
    return m_Curve[index];
}

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

template float HermiteInterpolate(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template Vector3f HermiteInterpolate(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template Quaternionf HermiteInterpolate(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
template float BezierInterpolate(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template Vector3f BezierInterpolate(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template Quaternionf BezierInterpolate(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);

AnimationCurve* NewAnimationCurve(const Keyframe* keys, int count)
{
    AnimationCurve* curve = BRUME_NEW(AnimationCurve, kMemNewDelete)(kMemDynamicArray);
    curve->SetKeysAndSort(keys, count);
    return curve;
}

void DeleteAnimationCurve(AnimationCurve* curve)
{
    if (curve != nullptr)
        BRUME_DELETE(curve, kMemNewDelete);
}

void RecalculateSmoothTangent(AnimationCurve& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    Keyframe* keys = curve.m_Curve.data();
    Keyframe& key = keys[index];
    if (index > 0)
    {
        const float dtLeft = key.time - keys[index - 1].time;
        float slopeLeft = (key.value - keys[index - 1].value) / dtLeft;
        if (index == count - 1)
        {
            key.inSlope = key.outSlope = slopeLeft;
            key.inWeight = kDefaultKeyframeWeight;
        }
        else
        {
            const float dtRight = keys[index + 1].time - key.time;
            float slopeRight = (keys[index + 1].value - key.value) / dtRight;
            if (std::fabs(dtLeft) <= 1e-5f)
                slopeLeft = 0.0f;
            if (std::fabs(dtRight) <= 1e-5f)
                slopeRight = 0.0f;
            const float slope = (bias + 1.0f) * 0.5f * slopeLeft + (1.0f - bias) * 0.5f * slopeRight;
            key.inSlope = key.outSlope = slope;
            key.inWeight = key.outWeight = kDefaultKeyframeWeight;
        }
    }
    else
    {
        const float slope = (keys[1].value - key.value) / (keys[1].time - key.time);
        key.inSlope = key.outSlope = slope;
        key.outWeight = kDefaultKeyframeWeight;
    }
    curve.InvalidateCache();
}

void SmoothTangents(AnimationCurve& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSmoothTangent(curve, i, 0.0f);
}

void FixLastQuaternionKey(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    Quaternionf& last = curve.m_Curve[count - 1].value;
    if (Dot(curve.m_Curve[count - 2].value, last) < 0.0f)
        last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
    RecalculateLoopTangent(curve, count - 1, 0.0f);
}
