#include "game/match/ball/Ball.h"

#include <cmath>

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/data/BallTables.h"
#include "game/match/ball/BallPhysics.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Transform.h"

namespace game
{
using BrumeEngine::Mathf;
using BrumeEngine::Quaternion;
using BrumeEngine::Transform;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;

namespace
{
std::function<void(BrumeEngine::GameObject*)>& CameraFollow()
{
    static std::function<void(BrumeEngine::GameObject*)> s_Follow;
    return s_Follow;
}

bool Alive(const BrumeEngine::Object* object)
{
    return BrumeEngine::Object::IsAlive(object);
}

void SetActive(BrumeEngine::GameObject* object, bool active)
{
    if (Alive(object))
        object->SetActive(active);
}

BrumeEngine::GameObject* FindChild(BrumeEngine::GameObject* parent, const char* name)
{
    Transform* child = parent->get_transform()->Find(sys::String::NewUTF8(name));
    return Alive(child) ? child->get_gameObject() : nullptr;
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

sys::Object* F(float value)
{
    return sys::Box<float>(value);
}

// Display of each mode: trail, ball, effect (-1 unchanged), shadow,
// animation (1 play, 0 stop, -1 unchanged), scale.
struct ModeDisplay
{
    bool trail, ball;
    int8_t effect;
    bool shadow;
    int8_t spin;
    float scale;
};
constexpr ModeDisplay kModes[] = {
    {false, true, 1, false, 1, 1.2f}, {true, true, 1, false, 1, 1.3f},  {true, true, 1, true, 1, 1.3f},
    {false, true, 0, false, 0, 0.8f}, {false, true, 1, false, 1, 1.0f}, {false, false, -1, false, -1, 1.0f},
};
} // namespace

Ball::Ball() : m_Path(std::make_unique<BallPath>()), m_PitchPath(std::make_unique<BallPathCurve>()) {}
Ball::~Ball() = default;

void Ball::set_CameraFollow(std::function<void(GameObject*)> follow)
{
    CameraFollow() = static_cast<std::function<void(GameObject*)>&&>(follow);
}

void Ball::Setup()
{
    m_BallObject = GameObject::Find(sys::String::NewUTF8(kObjectName));
    if (!Alive(m_BallObject.Get()))
    {
        m_BallObject = nullptr;
        return;
    }
    Transform* parent = m_BallObject->get_transform()->get_parent();
    if (Alive(parent))
        m_DefaultParent = parent->get_gameObject();
    m_TrailObject = FindChild(m_BallObject.Get(), kTrailName);
    SetActive(m_TrailObject.Get(), false);
    m_EffectObject = FindChild(m_BallObject.Get(), kEffectName);
    m_ShadowObject = FindChild(m_BallObject.Get(), kShadowName);
    m_Path->set_Target(m_BallObject->get_transform());
    m_Path->Reset();
    SetMode(kHidden);
    m_PitchPath = std::make_unique<BallPathCurve>();
    m_ReleaseDistance = ParamListB::Get(2);
}

void Ball::SetMode(int32_t mode, GameObject* parent)
{
    m_Mode = mode;
    m_Holder = nullptr;
    AttachTo(parent != nullptr ? parent : m_DefaultParent.Get());
    if (mode < 0 || mode > kHidden)
        return;
    const ModeDisplay& display = kModes[mode];
    SetActive(m_TrailObject.Get(), display.trail);
    SetActive(m_BallObject.Get(), display.ball);
    if (display.effect >= 0)
        SetActive(m_EffectObject.Get(), display.effect == 1);
    SetActive(m_ShadowObject.Get(), display.shadow);
    if (display.spin >= 0)
        m_Spinning = display.spin == 1;
    if (Alive(m_BallObject.Get()))
        m_BallObject->get_transform()->set_localScale(Vector3::get_one() * display.scale);
}

void Ball::AttachTo(GameObject* parent)
{
    if (!Alive(m_BallObject.Get()))
        return;
    Transform* transform = m_BallObject->get_transform();
    if (Alive(parent))
    {
        transform->SetParent(parent->get_transform(), false);
        transform->set_localPosition(Vector3());
    }
    else
        transform->SetParent(Alive(m_DefaultParent.Get()) ? m_DefaultParent->get_transform() : nullptr, true);
    transform->set_localScale(Vector3::get_one());
    transform->set_localRotation(Quaternion::get_identity());
}

bool Ball::Launch(float& elevation, const std::function<bool()>& build, const char* what)
{
    while (!build())
    {
        elevation += 1.0f;
        if (elevation > kHighestElevation)
        {
            GameLog::ErrorFormat("The {0} cannot be launched at any elevation up to 90 degrees; the ball is hidden.",
                                 {sys::String::NewUTF8(what)});
            Hide();
            return false;
        }
        m_Path->set_Elevation(elevation);
    }
    return true;
}

bool Ball::StartFlight(bool curve, const Vector3& position, float elevation, float yaw, float speedKmh,
                       float curveAngle, float curveStartFraction)
{
    m_Path->set_DragModel(true);
    m_Path->Reset();
    m_Path->set_Yaw(yaw);
    m_Path->set_Heading(Quaternion::AngleAxis(yaw, Vector3::get_up()));
    m_Path->set_Mass(BallPhysics::kMass);
    m_Path->set_Elevation(elevation);
    m_Path->set_LaunchPosition(position);
    m_Path->set_Curve(curve);
    m_Path->set_CurveAngle(curveAngle);
    m_Path->set_CurveStartFraction(curveStartFraction);
    bool launched = false;
    if (!Finite(position) || !std::isfinite(elevation) || !std::isfinite(yaw) || !std::isfinite(speedKmh) ||
        (curve && (!std::isfinite(curveAngle) || !std::isfinite(curveStartFraction))))
    {
        GameLog::ErrorFormat("The batted ball has a launch value that is not a number (elevation {0}, yaw {1}, speed {2}); "
                             "the ball is hidden.",
                             {F(elevation), F(yaw), F(speedKmh)});
        Hide();
    }
    else
        launched = Launch(elevation, [&] { return m_Path->Build(false, false, speedKmh); }, "batted ball");
    return launched;
}

void Ball::PlaceAt(float x, float y, float z)
{
    SetMode(kBatted);
    if (Alive(m_BallObject.Get()))
        m_BallObject->get_transform()->set_position(Vector3(x, y, z));
}

bool Ball::StartThrow(bool drag, const Vector3& position, const Vector3& direction, float elevation, float momentum)
{
    return StartStraightLaunch(kThrown, drag, position, direction, elevation, momentum, "throw");
}

bool Ball::StartDeflection(const Vector3& position, const Vector3& direction, float elevation, float momentum)
{
    return StartStraightLaunch(kDeflected, false, position, direction, elevation, momentum, "deflection");
}

bool Ball::StartStraightLaunch(int32_t mode, bool drag, const Vector3& position, const Vector3& direction,
                               float elevation, float momentum, const char* what)
{
    m_HideAfter = -1.0f;
    SetMode(mode, m_DefaultParent.Get());
    if (Alive(m_BallObject.Get()))
        m_BallObject->get_transform()->set_position(position);
    m_Path->set_DragModel(drag);
    m_Path->Reset();
    m_Path->set_Heading(Quaternion::LookRotation(direction));
    m_Path->set_Mass(BallPhysics::kMass);
    m_Path->set_Elevation(elevation);
    m_Path->set_LaunchPosition(position);
    if (!Finite(position) || !Finite(direction) || !std::isfinite(elevation) || !std::isfinite(momentum))
    {
        GameLog::ErrorFormat("The {0} has a launch value that is not a number (elevation {1}, momentum {2}); the ball "
                             "is hidden.",
                             {sys::String::NewUTF8(what), F(elevation), F(momentum)});
        Hide();
        return false;
    }
    return Launch(elevation, [&] { return m_Path->Build(true, true, momentum); }, what);
}

void Ball::Clear()
{
    SetMode(kHidden);
    if (Alive(m_BallObject.Get()))
        m_BallObject->get_transform()->set_position(Vector3());
    m_Path->Reset();
}

Vector3 Ball::GetPosition() const
{
    return Alive(m_BallObject.Get()) ? m_BallObject->get_transform()->get_position() : Vector3();
}

void Ball::AttachToHolder(GameObject* parentObject, sys::Object* holder)
{
    SetMode(kHeld, parentObject);
    m_Holder = holder;
    if (holder != nullptr && CameraFollow())
        CameraFollow()(parentObject);
}

void Ball::SetPathListener(BallPath::Listener listener)
{
    m_Path->set_Listener(static_cast<BallPath::Listener&&>(listener));
}

void Ball::Advance(float dt)
{
    m_Path->Advance(dt);
}

void Ball::Update()
{
    if (m_Mode == kBatted)
    {
        if (m_Path->get_Elapsed() <= m_Path->get_TotalTime() && Alive(m_ShadowObject.Get()) &&
            m_ShadowObject->get_activeSelf())
        {
            if (m_Path->get_FirstArcEnded())
                m_ShadowObject->SetActive(false);
            else
                UpdateShadow();
        }
    }
    else if (m_Mode == kThrown && m_HideAfter > 0.0f && m_HideAfter < m_Path->get_Elapsed())
        SetMode(kHidden);
}

void Ball::UpdateShadow()
{
    const Vector3 position = GetPosition();
    const float h = Mathf::Min(position.y, 50.0f);
    m_ShadowSize = Mathf::Lerp(0.5f, 8.0f, h / 50.0f);
    if (Alive(m_ShadowObject.Get()))
        m_ShadowObject->get_transform()->set_position(Vector3(position.x, 5.0f, position.z));
}

BallPathCurve* Ball::PreparePitchPath(GameObject* target, const TrajectoryRow& row, float releaseZ, float blend,
                                  const Vector3& release, const Vector3& aim)
{
    m_PitchProgress = 0.0f;
    const size_t count = static_cast<size_t>(row.count > 0 ? row.count : 0);
    std::vector<Vector3> points(count);
    for (size_t k = 0; k < count && k < row.pointsA.size() && k < row.pointsB.size(); ++k)
        points[k] = Vector3::Lerp(row.pointsB[k], row.pointsA[k], blend);
    m_PitchPath->Init(static_cast<int32_t>(points.size()), points.data());
    m_PitchPath->SetBlend(blend);
    m_PitchPath->SetPlaced(true);

    Transform* transform = target->get_transform();
    transform->set_position(Vector3(0.0f, 0.8f, releaseZ));
    transform->LookAt(aim);
    m_PitchPath->SetOffset(Vector3(0.0f, 0.0f, release.z));
    m_PitchPath->SetRotation(transform->get_rotation());

    const float f = row.CrossingFraction(blend);
    const Vector3 d = m_PitchPath->EvaluateWorld(0.0f);
    const Vector3 o = release - d;
    transform->set_position(Vector3(o.x, o.y + 0.8f, releaseZ));
    transform->LookAt(aim);
    m_PitchPath->SetOffset(Vector3(o.x, o.y, release.z + o.z));
    m_PitchPath->SetRotation(transform->get_rotation());

    const Vector3 crossing = m_PitchPath->EvaluateWorld(f);
    m_PitchPoint = Vector2(crossing.x, crossing.y);
    transform->set_position(m_PitchPath->EvaluateWorld(0.05f));
    return m_PitchPath.get();
}

void Ball::StartPitch(const TrajectoryRow& row, float blend, const Vector3& release, const Vector3& aim)
{
    SetMode(kPitched);
    if (Alive(m_BallObject.Get()))
        PreparePitchPath(m_BallObject.Get(), row, m_ReleaseDistance, blend, release, aim);
}

void Ball::StartPitchPreview(const TrajectoryRow& row, float blend, const Vector3& release, const Vector3& aim)
{
    sys::Ref<GameObject> temporary = GameObject::Create(sys::String::NewUTF8("PitchPreview"));
    PreparePitchPath(temporary.Get(), row, m_ReleaseDistance, blend, release, aim);
    BrumeEngine::Object::DestroyImmediate(temporary.Get());
}

void Ball::StartPitchAt(const TrajectoryRow& row, bool flag, float blend, const Vector3& release, const Vector3& aim)
{
    SetMode(kPitched);
    if (Alive(m_BallObject.Get()))
        PreparePitchPath(m_BallObject.Get(), row, 0.0f, blend, release, aim);
    m_PitchPath->SetFinalFlag(flag);
}

void Ball::SetPitchProgress(float time, float duration)
{
    if (m_Mode != kPitched || !(m_PitchProgress < 1.0f))
        return;
    m_PitchProgress = time / duration;
    m_PitchTime = time;
    if (Alive(m_BallObject.Get()))
        m_BallObject->get_transform()->set_position(m_PitchPath->EvaluateWorld(m_PitchProgress));
}

void Ball::SetReleaseDistance(float z)
{
    m_ReleaseDistance = z;
    m_PitchPath->SetZScale(z / TuningTable::GetValue(4));
}
} // namespace game
