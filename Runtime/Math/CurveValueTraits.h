#pragma once
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// Per-component access to the three curve value types: float (1 component),
// Vector3f (3) and Quaternionf (4; interpolated component by component, not
// as a rotation).
template<class T>
struct CurveValueTraits;

template<>
struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
};

template<>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
};

template<>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
};

// Component i of v.
template<class T>
inline float& CurveComponent(T& v, int i)
{
    return CurveValueTraits<T>::Get(v, i);
}
template<class T>
inline float CurveComponent(const T& v, int i)
{
    return CurveValueTraits<T>::Get(v, i);
}

// Every component of a value set to f.
template<class T>
inline T CurveValueFilled(float f)
{
    T v;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        CurveValueTraits<T>::Get(v, i) = f;
    return v;
}
