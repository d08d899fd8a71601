#pragma once
// A callable kept inside its own storage: captures up to `Capacity` bytes live in place, so making
// and calling one allocates nothing. A larger capture falls back to the heap rather than failing.
// Used for tween callbacks, which must not allocate once the tween pool is warm.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction>>>
    InplaceFunction(F&& f) {
        using Fn = std::decay_t<F>;
        if constexpr (sizeof(Fn) <= Capacity && alignof(Fn) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<Fn>) {
            ::new (static_cast<void*>(&storage_)) Fn(std::forward<F>(f));
            ops_ = &InlineOps<Fn>::table;
        } else {
            ::new (static_cast<void*>(&storage_)) Fn*(new Fn(std::forward<F>(f)));
            ops_ = &HeapOps<Fn>::table;
        }
    }

    InplaceFunction(InplaceFunction&& other) noexcept { MoveFrom(other); }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    R operator()(Args... args) const { return ops_->call(Storage(), std::forward<Args>(args)...); }

    void Reset() {
        if (ops_) ops_->destroy(Storage());
        ops_ = nullptr;
    }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*move)(void* from, void* to);
        void (*destroy)(void*);
    };
    template <class Fn>
    struct InlineOps {
        static R Call(void* s, Args&&... args) { return (*static_cast<Fn*>(s))(std::forward<Args>(args)...); }
        static void Move(void* from, void* to) {
            ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
            static_cast<Fn*>(from)->~Fn();
        }
        static void Destroy(void* s) { static_cast<Fn*>(s)->~Fn(); }
        static constexpr Ops table{&Call, &Move, &Destroy};
    };
    template <class Fn>
    struct HeapOps {
        static R Call(void* s, Args&&... args) { return (**static_cast<Fn**>(s))(std::forward<Args>(args)...); }
        static void Move(void* from, void* to) { ::new (to) Fn*(*static_cast<Fn**>(from)); }
        static void Destroy(void* s) { delete *static_cast<Fn**>(s); }
        static constexpr Ops table{&Call, &Move, &Destroy};
    };

    void* Storage() const { return const_cast<void*>(static_cast<const void*>(&storage_)); }
    void MoveFrom(InplaceFunction& other) {
        if (!other.ops_) return;
        other.ops_->move(other.Storage(), Storage());
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

using Callback = InplaceFunction<void()>;

}  // namespace engine
