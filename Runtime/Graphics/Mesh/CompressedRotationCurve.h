#pragma once
// A rotation curve in packed form: key times in hundredths of a second,
// values as 32-bit quaternions, slopes quantised to 6 bits.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Math/AnimationCurve.h"

struct CompressedAnimationCurve
{
    core::string m_Path;
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
};

void PackRotationCurve(CompressedAnimationCurve& out, const AnimationCurveQuat& curve, const core::string& path);
// False (the curve untouched) when the packed counts disagree (values and
// times, slopes neither 4 nor 8 per key), a vector cannot be decoded or a
// wrap mode is unknown.
bool UnpackRotationCurve(const CompressedAnimationCurve& in, AnimationCurveQuat& curve, core::string& path);
