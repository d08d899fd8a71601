#include "state/Singleton.h"

#include "engine/World.h"

void KeepAcrossLoads(engine::Component& component) { component.world().DontDestroyOnLoad(&component.node()); }
void DestroyNodeOf(engine::Component& component) { component.world().Destroy(&component.node()); }
void DestroyAtOnce(engine::Component& component) { component.world().DestroyImmediate(&component); }
