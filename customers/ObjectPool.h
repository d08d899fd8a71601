#pragma once
// A pool of copies of one template, kept on a last-in-first-out stack: copies are handed out and
// given back instead of being made and destroyed each time. The pool never destroys a copy and
// never shrinks; it makes one more copy whenever it is asked with the stack empty. A copy on the
// stack is switched off; the most recently returned copy is the next one handed out.

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace DesignPatterns::ObjectPool {

class ObjectPool;

// On every poolable template: the pool that made this copy.
class PooledObject : public engine::Component {
public:
    engine::Handle<ObjectPool> pool;

    ObjectPool* Pool() const { return pool.Get(); }
    void SetPool(ObjectPool* value) { pool = value; }
    // Back to the pool that made it.
    void Release();
};

class ObjectPool : public engine::Component {
public:
    engine::Handle<engine::Node> parent;
    std::uint32_t initPoolSize = 0;
    engine::TemplateRef objectToPool;  // a template whose root carries a PooledObject
    std::vector<engine::Handle<PooledObject>> stack;

    std::uint32_t InitPoolSize() const { return initPoolSize; }
    void SetupPool();
    PooledObject* GetPooledObject();
    void ReturnToPool(PooledObject& pooledObject);

    // Copies made so far, and those handed out and not yet returned.
    int MadeCount() const { return made_; }
    int HandedOutCount() const { return made_ - static_cast<int>(stack.size()); }

protected:
    void Start() override { SetupPool(); }

private:
    PooledObject* MakeCopy();
    int made_ = 0;
};

}  // namespace DesignPatterns::ObjectPool
