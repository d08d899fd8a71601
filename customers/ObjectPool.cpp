#include "customers/ObjectPool.h"

#include "engine/World.h"

namespace DesignPatterns::ObjectPool {

void PooledObject::Release() {
    if (ObjectPool* owner = pool.Get()) owner->ReturnToPool(*this);
}

PooledObject* ObjectPool::MakeCopy() {
    engine::Node& copy = world().Instantiate(*objectToPool, parent.Get());
    auto* pooled = copy.GetComponent<PooledObject>();
    if (!pooled) pooled = &copy.AddComponent<PooledObject>();
    pooled->SetPool(this);
    ++made_;
    return pooled;
}

void ObjectPool::SetupPool() {
    if (!objectToPool) return;
    stack.clear();
    for (std::uint32_t i = 0; i < initPoolSize; ++i) {
        PooledObject* copy = MakeCopy();
        copy->node().SetActive(false);
        stack.emplace_back(copy);
    }
}

PooledObject* ObjectPool::GetPooledObject() {
    if (!objectToPool) return nullptr;
    while (!stack.empty()) {
        PooledObject* top = stack.back().Get();
        stack.pop_back();
        if (!top) continue;  // destroyed while it waited
        top->node().SetActive(true);
        return top;
    }
    return MakeCopy();  // as made: on or off as the template is
}

void ObjectPool::ReturnToPool(PooledObject& pooledObject) {
    for (const auto& idle : stack)
        if (idle == &pooledObject) return;  // given back twice: it is on the stack once
    stack.emplace_back(&pooledObject);
    pooledObject.node().SetActive(false);
}

}  // namespace DesignPatterns::ObjectPool
