// Placeholder until the tween pools land.
#include "engine/Tween.h"

namespace engine {
struct TweenManager::Impl {};
TweenManager::TweenManager(Random&) : impl_(new Impl) {}
TweenManager::~TweenManager() { delete impl_; }
void TweenManager::KillAll() {}
void TweenManager::Update(float) {}
}  // namespace engine
