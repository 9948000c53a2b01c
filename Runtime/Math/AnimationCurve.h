#pragma once
#include <cstdint>
#include <utility>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/CurveValueTraits.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Bits of Keyframe::weightedMode.
enum KeyframeWeightedMode
{
    kWeightedNone = 0,
    kWeightedIn = 1,
    kWeightedOut = 2,
    kWeightedBoth = 3,
};

// Weight of an unweighted side, as a fraction of the segment's duration.
inline constexpr float kDefaultKeyframeWeight = 1.0f / 3.0f;

template<class T>
struct KeyframeTpl
{
    // Serialized through Runtime/Math/AnimationCurveTransfer.h.
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float time;
    T value;
    T inSlope;  // +infinity: stepped, the arriving segment holds the left value
    T outSlope; // +infinity: stepped, the leaving segment holds this value
    int32_t weightedMode;
    T inWeight;
    T outWeight;

    KeyframeTpl() = default;
    // Zero slopes, unweighted, both weights 1/3.
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveValueFilled<T>(0.0f)), outSlope(CurveValueFilled<T>(0.0f)),
          weightedMode(kWeightedNone), inWeight(CurveValueFilled<T>(kDefaultKeyframeWeight)),
          outWeight(CurveValueFilled<T>(kDefaultKeyframeWeight))
    {
    }
};

// The cubic of the segment last evaluated: within [time, timeEnd) the value is
// ((coeff[0]·x + coeff[1])·x + coeff[2])·x + coeff[3] with x = t - time.
template<class T>
struct CurveCacheTpl
{
    int32_t index; // left key of the cached segment
    float time;
    float timeEnd;
    T coeff[4];

    CurveCacheTpl() { Invalidate(); }
    // No time hits an invalid cache.
    void Invalidate()
    {
        index = 0;
        time = __builtin_huge_valf();
        timeEnd = -__builtin_huge_valf();
    }
};

// A segment is weighted when its left key weights its out side or its right
// key its in side; weighted segments are Béziers, the others Hermite curves.
template<class T>
inline bool IsWeightedSegment(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right)
{
    return (left.weightedMode & kWeightedOut) != 0 || (right.weightedMode & kWeightedIn) != 0;
}

// Rule for times before the first and after the last key (stored values).
enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
    kCurveWrapDefault = 3, // evaluates as repeat
};

// Keyframe curve: keys sorted by time joined by cubic Hermite segments, or
// cubic Béziers where a key carries weights. Evaluation keeps the segment last
// used in a cache, so steadily advancing times cost one comparison and one
// polynomial. Not synchronised: threads evaluating one curve at once each pass
// a cache of their own; editing while others evaluate is not allowed.
// The fields carry their stored names; after changing m_Curve directly call
// InvalidateCache.
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef CurveCacheTpl<T> Cache;
    typedef dynamic_array<Keyframe> KeyframeContainer;
    // Serialized through Runtime/Math/AnimationCurveTransfer.h.
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Empty, clamped at both ends, rotation order ZXY.
    explicit AnimationCurveTpl(MemLabelId label = kMemDynamicArray);

    // A null cache means the curve's own (respectively its clamp cache).
    T EvaluateAt(float time, Cache* cache = nullptr) const;
    // Clamps to the end keys instead of wrapping.
    T EvaluateClamp(float time, Cache* cache = nullptr) const;
    // Wraps, then interpolates without writing any cache (the curve's own
    // cache only hints where to start looking for the segment).
    T EvaluateWithoutCache(float time) const;

    // The keys (left, right) around time, starting next to the key hint.
    void FindSegment(float time, int hint, int& left, int& right) const;
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;
    // time brought into the key range by the wrap modes.
    float WrapTime(float time) const;

    // Index of the new key, or -1 (and no change) when a key has that time.
    int InsertKey(const Keyframe& key);
    // Moves a key to key.time (kept when that would land within 1e-5 of
    // another key); returns its new index, or -1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // For scripting calls: a bad index returns 0 and leaves the exception
    // IndexOutOfRangeException "MoveKey" for the caller to raise.
    int MoveKeyChecked(int index, const Keyframe& key, ScriptingExceptionPtr* exception);
    // A bad index gives a zero key (weights 1/3) and IndexOutOfRangeException
    // "GetKey".
    Keyframe GetKeyChecked(int index, ScriptingExceptionPtr* exception) const;
    void RemoveKeys(const Keyframe* first, const Keyframe* last);
    // Keys become a copy of the range, without keys whose time or value is not
    // finite.
    void Assign(const Keyframe* first, const Keyframe* last);
    // Assign, then sort by time (equal times in no particular order).
    void SetKeysAndSort(const Keyframe* keys, int count);
    void StripInvalidKeys();

    // -1 when empty, at or before the first or at or after the last key; else
    // the segment holding time, limited to [0, count - 2].
    int FindIndex(float time) const;
    // The key nearest to time (a tie goes to the earlier key).
    int FindClosestKeyIndex(float time) const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // The keys without copying them (the view owns nothing).
    KeyframeContainer GetKeysView();
    // (first key time, last key time), or (+inf, -inf) without keys.
    std::pair<float, float> GetRange() const;

    // Wrap modes in the scripting API's numbering (0 default, 1 and 3 clamp,
    // 2 repeat, 4 ping-pong, anything else clamp); read back as 0, 2, 4 or 8.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;

    // Times multiplied by factor, slopes divided by it.
    void ScaleTime(float factor);
    void InvalidateCache();

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    CurveWrapMode m_PreInfinity;
    CurveWrapMode m_PostInfinity;
    RotationOrder m_RotationOrder; // carried with the curve; evaluation ignores it
};

typedef KeyframeTpl<float> Keyframe;
typedef CurveCacheTpl<float> CurveCache;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// A float curve allocated for the scripting API, then SetKeysAndSort.
AnimationCurve* NewAnimationCurve(const Keyframe* keys, int count);
void DeleteAnimationCurve(AnimationCurve* curve);

// Both slopes of key index from its neighbours, weighted by bias in [-1, 1].
void RecalculateSmoothTangent(AnimationCurve& curve, int index, float bias);
void SmoothTangents(AnimationCurve& curve);
// Keeps the last key on the first key's side of the double cover, then gives
// it a loop tangent.
void FixLastQuaternionKey(AnimationCurveQuat& curve);

// Interpolation of one segment at time.
template<class T>
T HermiteInterpolate(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time);
template<class T>
T BezierInterpolate(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time);
// The parameter in [0, 1] at which the time Bézier with control times
// 0, w1, x2, 1 reaches u (0 or 1 when no root lies in range).
float SolveBezierTime(float u, float w1, float x2);
