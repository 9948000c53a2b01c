#pragma once
// The script messages that the animation, particle and 3D physics modules
// send to the components of a game object. Their numbers come from the
// message list at start-up; the tracked ones (option 8) are numbered first.

#include "Runtime/BaseClasses/MessageIdentifier.h"

extern MessageIdentifier kAnimatorMove;          // "OnAnimatorMove", no data
extern MessageIdentifier kAnimatorMoveBuiltin;   // "OnAnimatorMoveBuiltin", RootMotionData; native handlers only
extern MessageIdentifier kAnimatorIK;            // "OnAnimatorIK", the layer (int)
extern MessageIdentifier kParticleCollision;     // "OnParticleCollision", the other GameObject
extern MessageIdentifier kParticleTrigger;       // "OnParticleTrigger", no data
extern MessageIdentifier kParticleSystemStopped; // "OnParticleSystemStopped", no data
extern MessageIdentifier kTriggerEnter;          // "OnTriggerEnter", the other Collider
extern MessageIdentifier kTriggerExit;           // "OnTriggerExit", the other Collider
extern MessageIdentifier kTriggerStay;           // "OnTriggerStay", the other Collider
extern MessageIdentifier kCollisionEnter;        // "OnCollisionEnter", Collision
extern MessageIdentifier kCollisionExit;         // "OnCollisionExit", Collision
extern MessageIdentifier kCollisionStay;         // "OnCollisionStay", Collision
extern MessageIdentifier kJointBreak;            // "OnJointBreak", the break force (float)
extern MessageIdentifier kDidVelocityChange;     // "OnDidVelocityChange", Vector3f; not for scripts
