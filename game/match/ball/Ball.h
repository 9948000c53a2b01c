#pragma once
// The one ball of a match: its scene object with the trail, effect and
// shadow children, the path of its flights and throws, and the curve it
// follows while pitched. Display modes: 0 pitched, 1 thrown, 2 batted, 3
// held by a fielder, 4 deflected off the catcher, 5 hidden.
#include <cstdint>
#include <functional>
#include <memory>

#include "game/match/ball/BallPath.h"
#include "game/match/ball/BallPathCurve.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
struct TrajectoryRow;

class Ball
{
public:
    using Vector2 = BrumeEngine::Vector2;
    using Vector3 = BrumeEngine::Vector3;
    using GameObject = BrumeEngine::GameObject;

    static constexpr const char* kObjectName = "Ball";
    static constexpr const char* kTrailName = "Trail";
    static constexpr const char* kEffectName = "Effect";
    static constexpr const char* kShadowName = "Shadow";
    // Launch retries raise the elevation one degree at a time up to here.
    static constexpr float kHighestElevation = 90.0f;

    enum Mode : int32_t
    {
        kPitched = 0,
        kThrown = 1,
        kBatted = 2,
        kHeld = 3,
        kDeflected = 4,
        kHidden = 5,
    };

    Ball();
    ~Ball();
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;

    // Finds the ball's object by name and its children; nothing else is set
    // up when it is missing.
    void Setup();
    void SetMode(int32_t mode, GameObject* parent = nullptr);
    void AttachTo(GameObject* parent);

    // Batted ball. A launch that cannot be built is retried one degree
    // higher up to 90 degrees; non-finite launch values are not tried. A
    // launch that never builds is logged and the ball hidden: false.
    bool StartFlight(bool curve, const Vector3& position, float elevation, float yaw, float speedKmh, float curveAngle,
                     float curveStartFraction);
    void PlaceAt(float x, float y, float z);
    bool StartThrow(bool drag, const Vector3& position, const Vector3& direction, float elevation, float momentum);
    bool StartDeflection(const Vector3& position, const Vector3& direction, float elevation, float momentum);
    void Hide() { SetMode(kHidden); }
    void Clear();
    void ResetPath() { m_Path->Reset(); }
    Vector3 GetPosition() const;
    void AttachToHolder(GameObject* parentObject, sys::Object* holder);
    void SetPathListener(BallPath::Listener listener);

    void Advance(float dt);
    void Update();
    void UpdateShadow();

    BallPathCurve* PreparePitchPath(GameObject* target, const TrajectoryRow& row, float releaseZ, float blend,
                                const Vector3& release, const Vector3& aim);
    void StartPitch(const TrajectoryRow& row, float blend, const Vector3& release, const Vector3& aim);
    void StartPitchPreview(const TrajectoryRow& row, float blend, const Vector3& release, const Vector3& aim);
    void StartPitchAt(const TrajectoryRow& row, bool flag, float blend, const Vector3& release, const Vector3& aim);
    void SetPitchProgress(float time, float duration);
    void SetReleaseDistance(float z);
    // Debug drawing of the pitch curve (gizmos).
    void DrawPitchPath() const { m_PitchPath->DrawGizmos(); }

    // The in-match camera follows the holder's object (set by the match).
    static void set_CameraFollow(std::function<void(GameObject*)> follow);

    GameObject* get_BallObject() const { return m_BallObject.Get(); }
    GameObject* get_EffectObject() const { return m_EffectObject.Get(); }
    GameObject* get_ShadowObject() const { return m_ShadowObject.Get(); }
    GameObject* get_TrailObject() const { return m_TrailObject.Get(); }
    GameObject* get_DefaultParent() const { return m_DefaultParent.Get(); }
    BallPath* get_Path() const { return m_Path.get(); }
    int32_t get_Mode() const { return m_Mode; }
    BallPathCurve* get_PitchPath() const { return m_PitchPath.get(); }
    const Vector2& get_PitchPoint() const { return m_PitchPoint; }
    float get_PitchProgress() const { return m_PitchProgress; }
    void set_PitchProgress(float progress) { m_PitchProgress = progress; }
    float get_PitchTime() const { return m_PitchTime; }
    void set_PitchTime(float time) { m_PitchTime = time; }
    float get_ReleaseDistance() const { return m_ReleaseDistance; }
    float get_HideAfter() const { return m_HideAfter; }
    void set_HideAfter(float time) { m_HideAfter = time; }
    sys::Object* get_Holder() const { return m_Holder.Get(); }
    // The spin animation plays (its clip is scene data) and the shadow
    // projector's size.
    bool get_Spinning() const { return m_Spinning; }
    float get_ShadowSize() const { return m_ShadowSize; }

private:
    bool Launch(float& elevation, const std::function<bool()>& build, const char* what);
    // A throw or a deflection: a straight launch from a position along a direction.
    bool StartStraightLaunch(int32_t mode, bool drag, const Vector3& position, const Vector3& direction,
                             float elevation, float momentum, const char* what);

    sys::Ref<GameObject> m_BallObject;
    sys::Ref<GameObject> m_EffectObject;
    bool m_Spinning = false;
    std::unique_ptr<BallPath> m_Path;
    int32_t m_Mode = kHidden;
    sys::Ref<GameObject> m_ShadowObject;
    float m_ShadowSize = 0.5f;
    sys::Ref<GameObject> m_TrailObject;
    std::unique_ptr<BallPathCurve> m_PitchPath;
    Vector2 m_PitchPoint;
    float m_PitchProgress = 0.0f;
    float m_PitchTime = 0.0f;
    float m_ReleaseDistance = 0.0f;
    float m_HideAfter = -1.0f;
    sys::Ref<GameObject> m_DefaultParent;
    sys::Ref<sys::Object> m_Holder;
};
} // namespace game
