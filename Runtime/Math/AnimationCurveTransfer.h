#pragma once
// The serialized form of curves: "m_Curve" (the keys), then the wrap modes
// and the rotation order as integers. Included by the units that transfer
// curves, so the curve header stays free of the transfer machinery.
#include "Runtime/Math/AnimationCurve.h"
#include "serialize/TransferUtility.h"

template<class T>
template<class TransferFunction>
void KeyframeTpl<T>::Transfer(TransferFunction& transfer)
{
    TRANSFER(time);
    TRANSFER(value);
    TRANSFER(inSlope);
    TRANSFER(outSlope);
    TRANSFER(weightedMode);
    TRANSFER(inWeight);
    TRANSFER(outWeight);
}

template<class T>
template<class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Curve, "m_Curve");
    int32_t pre = int32_t(m_PreInfinity), post = int32_t(m_PostInfinity), order = int32_t(m_RotationOrder);
    transfer.Transfer(pre, "m_PreInfinity");
    transfer.Transfer(post, "m_PostInfinity");
    transfer.Transfer(order, "m_RotationOrder");
    if (TransferFunction::IsReading())
    {
        m_PreInfinity = CurveWrapMode(pre);
        m_PostInfinity = CurveWrapMode(post);
        m_RotationOrder = RotationOrder(order);
        InvalidateCache();
    }
}
