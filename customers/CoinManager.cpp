#include "customers/CoinManager.h"

#include <memory>

#include "engine/World.h"
#include "state/GameManager.h"

using DesignPatterns::ObjectPool::PooledObject;
using engine::Vec2;
using engine::Vec3;

bool CoinManager::Setup(engine::Node& customer, float delay, int foodPrice, int earning) {
    auto* pool = objectPool.Get();
    PooledObject* pooled = pool ? pool->GetPooledObject() : nullptr;
    if (!pooled) return false;
    auto* coin = pooled->GetComponent<Coin>();
    if (!coin) {
        pooled->Release();
        return false;
    }
    engine::World& w = world();
    engine::Camera* camera = w.MainCamera();
    const Vec3 screen = camera ? camera->WorldToScreenPoint(customer.Position()) : Vec3(0.0f);
    const float scale = w.ui.ScaleFactor();
    coin->PlaceAt(Vec2(screen.x, screen.y) / (scale > 0.0f ? scale : 1.0f));
    if (engine::Text* text = coin->caoinText.Get()) text->text = "";
    coin->earning = earning;
    coin->node().localScale = Vec3(0.0f);
    coin->node().SetActive(true);
    coin->Move(foodPrice, delay, customer);
    return true;
}

int CoinManager::Flying() const {
    const auto* pool = objectPool.Get();
    return pool ? pool->HandedOutCount() : 0;
}

int CoinManager::Idle() const {
    const auto* pool = objectPool.Get();
    return pool ? static_cast<int>(pool->stack.size()) : 0;
}

void Coin::Awake() { pooledObject = GetComponent<PooledObject>(); }

void Coin::PlaceAt(Vec2 canvasPoint) {
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->anchoredPosition = canvasPoint;
}

void Coin::Move(int coinAmount, float delay, engine::Node& caseObj) {
    engine::World& w = world();
    engine::TweenManager& tweens = w.tweens;
    auto* rect = GetComponent<engine::RectTransform>();
    CoinManager* manager = CoinManager::Instance.Get();
    // The counter's place, read now.
    Vec2 end = rect ? rect->anchoredPosition : Vec2(0.0f);
    if (manager && manager->target) {
        const float scale = w.ui.ScaleFactor();
        end = w.ui.ScreenRect(*manager->target).Center() / (scale > 0.0f ? scale : 1.0f);
    }
    engine::Handle<Coin> self(this);
    engine::Handle<engine::Node> desk(&caseObj);
    engine::Handle<engine::RectTransform> place(rect);

    engine::Tween popUp = tweens.Scale(node(), Vec3(1.0f), 0.35f).SetEase(engine::Ease::OutBack).OnComplete([desk, self] {
        if (!self) return;
        engine::TweenManager& t = self->world().tweens;
        if (engine::Node* d = desk.Get()) {
            t.Complete(d->Id());
            t.Scale(*d, Vec3(1.3f), 0.15f).SetLoops(2, engine::LoopType::Yoyo);
        }
        if (CoinManager* m = CoinManager::Instance.Get()) m->Created();
    });
    // The flight: a progress from 0 to 1 eased in-back, so the coin first draws back a little.
    auto progress = std::make_shared<float>(0.0f);
    auto start = std::make_shared<Vec2>(0.0f);
    engine::Tween flight =
        tweens
            .To(
                node().Id(),
                [progress, start, place] {
                    if (*progress == 0.0f && place) *start = place->anchoredPosition;
                    return *progress;
                },
                [progress, start, end, place](float u) {
                    *progress = u;
                    if (place) place->anchoredPosition = *start + (end - *start) * u;
                },
                1.0f, 0.75f)
            .SetEase(engine::Ease::InBack)
            .OnComplete([self, coinAmount] {
                Coin* coin = self.Get();
                if (!coin) return;
                coin->node().SetActive(false);
                if (PooledObject* pooled = coin->pooledObject.Get()) pooled->Release();
                if (CoinManager* m = CoinManager::Instance.Get()) m->Moved();
                if (auto* game = KestoTemplate::GameManager::instance.Get()) game->Land(coin->earning, coinAmount);
            });
    tweens.Sequence().Append(popUp).AppendInterval(0.005f).AppendInterval(delay).Append(flight).SetTarget(node().Id());
}

void CoinPanelObserver::Start() {
    engine::Handle<CoinPanelObserver> self(this);
    if (CoinManager* manager = CoinManager::Instance.Get())
        manager->OnMoved.AddListener(*this, [self] {
            if (self) self->Scale();
        });
}

void CoinPanelObserver::Scale() {
    engine::Handle<engine::Node> panel(&node());
    world().tweens.Scale(node(), Vec3(1.3f), 0.05f).SetEase(engine::Ease::OutQuad).OnComplete([panel] {
        if (engine::Node* n = panel.Get()) n->world().tweens.Scale(*n, Vec3(1.0f), 0.05f);
    });
}

void CoinAudioObserver::Awake() {
    engine::Handle<CoinAudioObserver> self(this);
    if (CoinManager* manager = coinManager.Get())
        manager->OnCreated.AddListener(*this, [self] {
            if (self) self->SoundOn();
        });
}
