#include "Runtime/Interfaces/ModuleMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"

namespace
{
constexpr uint32_t kScript = MessageIdentifier::kScriptMessage;
constexpr uint32_t kNotWhenDisabled = MessageIdentifier::kDontSendToDisabled;
constexpr uint32_t kTracked = MessageIdentifier::kTrackedMessage;
} // namespace

MessageIdentifier kAnimatorMove("OnAnimatorMove", kScript | kNotWhenDisabled | kTracked);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNativeOnly,
                                       &NonObjectTypes::RootMotionData);
MessageIdentifier kAnimatorIK("OnAnimatorIK", kScript | kNotWhenDisabled | kTracked, &NonObjectTypes::Int);
MessageIdentifier kParticleCollision("OnParticleCollision", kScript, &GameObject::s_TypeRecord);
MessageIdentifier kParticleTrigger("OnParticleTrigger", kScript);
MessageIdentifier kParticleSystemStopped("OnParticleSystemStopped", kScript);
MessageIdentifier kTriggerEnter("OnTriggerEnter", kScript, &Collider::s_TypeRecord);
MessageIdentifier kTriggerExit("OnTriggerExit", kScript, &Collider::s_TypeRecord);
MessageIdentifier kTriggerStay("OnTriggerStay", kScript | kTracked, &Collider::s_TypeRecord);
MessageIdentifier kCollisionEnter("OnCollisionEnter", kScript | kTracked, &NonObjectTypes::Collision);
MessageIdentifier kCollisionExit("OnCollisionExit", kScript | kTracked, &NonObjectTypes::Collision);
MessageIdentifier kCollisionStay("OnCollisionStay", kScript | kTracked, &NonObjectTypes::Collision);
MessageIdentifier kJointBreak("OnJointBreak", kScript, &NonObjectTypes::Float);
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", kNotWhenDisabled | kTracked, &NonObjectTypes::Vector3f);
