#pragma once
#include "Runtime/Math/AnimationCurve.h"

// Whole-curve edits for the three curve value types (float, Vector3f,
// Quaternionf). Every edit invalidates the curve's caches.

// The key at time on the unweighted segment left-right (zero slopes outside
// the segment, the Hermite slope inside).
template<class T>
void SplitSegmentHermite(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time, KeyframeTpl<T>& out);
// The key at time on a weighted segment, and the two neighbours with the
// weights that keep the curve's shape on either side of it.
template<class T>
void SplitSegmentWeighted(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time, KeyframeTpl<T>& out,
                          KeyframeTpl<T>& outLeft, KeyframeTpl<T>& outRight);

// destination = source between start and end, cut at the ends and shifted to
// start at time start - max(start, first key time). False when the source is
// empty or not finite, or the range is not wider than 0.001; destination may
// have changed by then.
template<class T>
bool CopyCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end);

// Appends a key at time repeating the first key (refused when a key has that
// time), then gives the first and last keys loop tangents.
template<class T>
void AddLoopKey(AnimationCurveTpl<T>& curve, float time);
// Smooth slopes for key index as if the curve wrapped around.
template<class T>
void RecalculateLoopTangent(AnimationCurveTpl<T>& curve, int index, float bias);
// Straight-line slopes on every segment.
template<class T>
void SetLinearTangents(AnimationCurveTpl<T>& curve);
template<class T>
bool HasWeightedKeys(const AnimationCurveTpl<T>& curve);
// Appends to destination the source with every weighted segment replaced by
// linear keys sampled rate times a second. True when any segment was baked;
// destination is unchanged otherwise.
template<class T>
bool BakeWeightedSegments(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float rate);
