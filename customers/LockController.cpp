#include "customers/LockController.h"

#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "customers/CustomerController.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"
#include "state/StoreKeys.h"

using engine::Ease;
using engine::Vec3;

void LockController::Awake() { Restore(); }

void LockController::Restore() {
    if (restored_) return;
    restored_ = true;
    engine::Store& store = world().store;
    const std::string key = keys::CustomerOpened(lockID);
    if (store.HasKey(key)) {
        customerOpened = store.GetInt(key) == 1;
    } else {
        store.SetInt(key, customerOpened ? 1 : 0);
        store.Flush();
    }
    GetTheLockInfo();
}

void LockController::GetTheLockInfo() {
    if (customerOpened) node().SetActive(false);
}

void LockController::Start() {
    camera2 = world().MainCamera();
    platformImage = GetComponent<engine::SpriteRenderer>();
    SetPriceText();
}

void LockController::SetPriceText() {
    if (engine::TextMesh* text = priceText.Get()) text->text = std::to_string(lockCost);
}

void LockController::CheckMoneyForLock(PlatformController* platform) {
    if (!platform || !platform->isLocked) return;  // already bought, its shrink still running
    auto* game = KestoTemplate::GameManager::instance.Get();
    const int money = game ? game->Spendable() : 0;
    if (money < lockCost) {
        GameEvents::Raise(GameEvent::Refused);
        lockedLockMove();
        return;
    }
    GameEvents::Raise(GameEvent::Bought, lockCost);
    OpenTheLock(*platform);
}

void LockController::OpenTheLock(PlatformController& platform) {
    // The shelf is bought in memory at once; the purchase is stored with its price, in one flush,
    // when the lock has shrunk (or at once, if the game must settle before that).
    platform.isLocked = false;
    engine::Handle<LockController> self(this);
    engine::Handle<PlatformController> bought(&platform);
    engine::Tween shrink = world().tweens.Scale(node(), Vec3(0.0f), 0.2f).SetEase(Ease::InBack);
    auto* game = KestoTemplate::GameManager::instance.Get();
    const int promise = game ? game->Promise(lockCost, [shrink]() mutable { shrink.Complete(); }) : 0;
    shrink.OnComplete([self, bought, promise] {
        if (!self) return;
        if (auto* owner = KestoTemplate::GameManager::instance.Get()) owner->Keep(promise);
        PlatformController* platform = bought.Get();
        StoredKeys purchase;
        if (platform) {
            purchase.emplace_back(keys::IsLocked(platform->platformID), 0);
            if (engine::Node* model = platform->platformModel.Get()) {
                const Vec3 scale = model->localScale;
                model->localScale = Vec3(0.0f);
                model->SetActive(true);
                self->world().tweens.Scale(*model, scale, 0.2f).SetEase(Ease::OutBack);
            }
            // A tier-up's keys are part of the purchase that made it.
            for (auto& key : self->OpenOtherPlatforms(*platform)) purchase.push_back(std::move(key));
        }
        self->SetMoney(self->lockCost, purchase);
        self->node().SetActive(false);
    });
}

void LockController::TappedOffPlatform() {
    engine::Node* parent = node().Parent();
    if (auto* spawner = parent ? parent->GetComponent<CustomerController>() : nullptr) spawner->CheckMoneyForCustomer(*this);
}

void LockController::OpenTheLockCustomer() {
    customerOpened = true;
    auto* game = KestoTemplate::GameManager::instance.Get();
    if (game) game->customerSpawnCount += 1;
    engine::Handle<LockController> self(this);
    engine::Tween shrink = world().tweens.Scale(node(), Vec3(0.0f), 0.2f).SetEase(Ease::InBack);
    const int promise = game ? game->Promise(lockCost, [shrink]() mutable { shrink.Complete(); }) : 0;
    shrink.OnComplete([self, promise] {
        if (!self) return;
        auto* owner = KestoTemplate::GameManager::instance.Get();
        if (owner) owner->Keep(promise);
        StoredKeys purchase{{keys::CustomerOpened(self->lockID), 1}};
        if (owner) purchase.emplace_back(keys::kCustomerSpawnCount, owner->customerSpawnCount);
        self->SetMoney(self->lockCost, purchase);
        self->node().SetActive(false);
        engine::Node* parent = self->node().Parent();
        if (auto* spawner = parent ? parent->GetComponent<CustomerController>() : nullptr) spawner->ShowNextPlaceLock();
    });
}

void LockController::SetMoney(int decreaseAmount, const StoredKeys& purchase) {
    if (auto* game = KestoTemplate::GameManager::instance.Get()) game->Buy(decreaseAmount, purchase);
}

LockController::StoredKeys LockController::TierUp(PlatformController& /*platform*/) {
    StoredKeys changed;
    auto* game = KestoTemplate::GameManager::instance.Get();
    FoodManager2* board = FoodManager2::Instance();
    if (!game || !board) return changed;
    int unlocked = 0;
    for (const auto& p : board->platforms)
        if (p && !p->isLocked) ++unlocked;
    const int tier = game->cameraTier;
    const auto& thresholds = game->opendPlatformIndex;
    if (tier < 0 || tier >= static_cast<int>(thresholds.size()) || thresholds[tier] != unlocked) return changed;
    game->cameraTier = tier + 1;
    changed.emplace_back(keys::kCameraTier, tier + 1);
    game->CameraMove();
    for (const auto& handle : targetPlatforms) {
        PlatformController* q = handle.Get();
        if (!q) continue;
        if (engine::Node* lock = q->lockModel.Get()) {
            const Vec3 scale = lock->localScale;
            lock->localScale = Vec3(0.0f);
            lock->SetActive(true);
            world().tweens.Scale(*lock, scale, 0.2f).SetEase(Ease::OutBack);
        }
        q->isOpened = true;
        changed.emplace_back(keys::IsOpened(q->platformID), 1);
    }
    GameEvents::Raise(GameEvent::TierRose, tier + 1);
    return changed;
}

void LockController::lockedLockMove() {
    // The wiggle stops nothing on the lock's own node: the tweens there are a purchase's shrink
    // and a reveal's growth, and a refusal's cycle must never cut either short (a purchase begun
    // during a refusal, once a coin has landed, always completes).
    engine::TweenManager& tweens = world().tweens;
    if (engine::SpriteRenderer* sprite = platformImage.Get()) {
        tweens.Complete(sprite->Id());
        // Red and back, mixed over the tint as it is at each step.
        engine::Handle<LockController> self(this);
        tweens
            .To(
                sprite->Id(), [self] { return self ? self->flash_ : 0.0f; },
                [self](float red) {
                    if (!self) return;
                    self->flash_ = red;
                    self->ShowTint();
                },
                1.0f, 0.2f)
            .SetLoops(2, engine::LoopType::Yoyo)
            .OnComplete([self] {
                if (!self) return;
                self->flash_ = 0.0f;
                self->ShowTint();
            });
    }
    WiggleCycle();
}

void LockController::SetTint(const engine::Color& color) {
    tint_ = color;
    ShowTint();
}

void LockController::ShowTint() {
    engine::SpriteRenderer* sprite = platformImage ? platformImage.Get() : GetComponent<engine::SpriteRenderer>();
    if (sprite)
        sprite->color = engine::Lerp(tint_, engine::Color(1.0f, 0.0f, 0.0f, 1.0f), flash_);
}

void LockController::WiggleCycle() {
    engine::Node* padlock = lockImage.Get();
    if (!padlock) return;
    engine::Handle<LockController> self(this);
    engine::Handle<engine::Node> pad(padlock);
    world().tweens.LocalRotate(*padlock, {0, 0, 15}, 0.05f).SetEase(Ease::InOutQuad).OnComplete([self, pad] {
        if (!self || !pad) return;
        self->world().tweens.LocalRotate(*pad, {0, 0, -15}, 0.05f).SetEase(Ease::InOutQuad).OnComplete([self, pad] {
            if (!self || !pad) return;
            self->tekrarSayisi -= 1;
            if (self->tekrarSayisi >= 1) {
                self->lockedLockMove();
            } else {
                self->tekrarSayisi = 2;
                self->world().tweens.LocalRotate(*pad, {0, 0, 0}, 0.05f).SetEase(Ease::InOutQuad);
            }
        });
    });
}
