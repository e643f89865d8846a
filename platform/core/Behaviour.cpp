/*
 * Forwards a behaviour's clock, input, routine and removal calls to the scene of its object, so
 * they need `object` set first.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Scene.h"

Scene& Behaviour::GetScene() const { return object->GetScene(); }

bool Behaviour::IsActiveAndEnabled() const {
    // destroyPending is not tested: a behaviour awaiting removal can still count as active.
    return enabled && !destroyed && object->ActiveInHierarchy();
}

float Behaviour::DeltaTime() const { return GetScene().GetClock().DeltaTime(); }
float Behaviour::Time() const { return GetScene().GetClock().Time(); }
const InputSnapshot& Behaviour::Input() const { return GetScene().Input(); }

RoutineId Behaviour::StartRoutine(Routine routine) { return GetScene().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineId id) { GetScene().StopRoutine(id); }
void Behaviour::StopAllRoutines() { GetScene().StopRoutinesOf(*this); }
bool Behaviour::IsRoutineRunning(RoutineId id) const { return GetScene().IsRoutineRunning(id); }

void Behaviour::Destroy() {
    // Repeated calls stop here, so the scene gets one request.
    if (destroyPending) return;
    destroyPending = true;
    GetScene().RequestDestroy(this);
}
