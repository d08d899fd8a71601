#include "state/GameManager.h"

#include <algorithm>
#include <climits>

#include "engine/Store.h"
#include "engine/World.h"
#include "state/Analytics.h"
#include "state/DataManager.h"
#include "state/GameEvents.h"
#include "state/Singleton.h"
#include "state/StoreKeys.h"

namespace KestoTemplate {

void GameManager::Awake() {
    if (RegisterFirstSurvivor(*this, instance)) {
        camera2 = world().MainCamera();
        if (DataManager* data = DataManager::instance.Get()) {
            level = data->level;
            money = data->money;
        }
        PlaceCameraForStoredTier();
        Tavora::Report(*this);
        engine::Handle<GameManager> self(this);
        world().settling.AddListener(*this, [self] {
            if (self) self->SettlePromises();
        });
    } else if (instance) {
        // A copy that came with a reloaded scene: the survivor takes over that scene's camera.
        instance->AdoptSceneCamera();
    }
    // In both cases, also for a copy that has just destroyed itself.
    engine::Store& store = world().store;
    if (!store.HasKey(keys::kCustomerSpawnCount)) {
        store.SetInt(keys::kCustomerSpawnCount, 1);
        customerSpawnCount = store.GetInt(keys::kCustomerSpawnCount);
        store.Flush();
    } else {
        customerSpawnCount = store.GetInt(keys::kCustomerSpawnCount);
    }
}

void GameManager::Start() { GetSliderValues(); }

engine::Camera* GameManager::MainCamera() {
    if (!camera2) camera2 = world().MainCamera();
    return camera2.Get();
}

void GameManager::PlaceCameraForStoredTier() {
    engine::Store& store = world().store;
    if (store.HasKey(keys::kCameraTier)) {
        cameraTier = store.GetInt(keys::kCameraTier);
    } else {
        store.SetInt(keys::kCameraTier, 0);
        store.Flush();
    }
    AdoptSceneCamera();
}

void GameManager::AdoptSceneCamera() {
    camera2 = world().MainCamera();
    engine::Camera* camera = camera2.Get();
    if (!camera) return;
    if (cameraTier >= 0 && cameraTier < static_cast<int>(cameraTierList.size()))
        camera->node().SetPosition(cameraTierList[cameraTier]);
    if (cameraTier >= 0 && cameraTier < static_cast<int>(cameraSizeList.size()))
        camera->SetOrthographicSize(cameraSizeList[cameraTier]);
}

void GameManager::AddMoney(int amount) { ChangeMoney(amount, {}); }

void GameManager::Buy(int price, const StoredKeys& purchase) { ChangeMoney(-static_cast<long long>(price), purchase); }

void GameManager::ChangeMoney(long long amount, const StoredKeys& purchase) {
    money = static_cast<int>(std::clamp<long long>(money + amount, INT_MIN, INT_MAX));
    for (const auto& [key, value] : purchase) world().store.SetInt(key, value);
    // The money's flush makes the purchase durable with it.
    if (DataManager* data = DataManager::instance.Get()) data->SetMoney(money);
    GameEvents::Raise(GameEvent::MoneyChanged, money);
}

int GameManager::Promise(int amount, std::function<void()> settle) {
    const int id = nextPromise_++;
    promises_.push_back({id, amount, std::move(settle)});
    promised_ += amount;
    return id;
}

void GameManager::Keep(int promise) {
    const auto it = std::find_if(promises_.begin(), promises_.end(), [promise](const OpenPromise& p) { return p.id == promise; });
    if (it == promises_.end()) return;
    promised_ -= it->amount;
    promises_.erase(it);
}

int GameManager::Earn(int amount) {
    const int id = nextPromise_++;
    earnings_.push_back({id, amount});
    return id;
}

void GameManager::Land(int earning, int amount) {
    if (earning == 0) {
        AddMoney(amount);
        return;
    }
    const auto it = std::find_if(earnings_.begin(), earnings_.end(), [earning](const Earning& e) { return e.id == earning; });
    if (it == earnings_.end()) return;  // settled already: its money is in hand
    const int take = std::min(amount, it->amount);
    it->amount -= take;
    if (it->amount <= 0) earnings_.erase(it);
    AddMoney(take);
}

void GameManager::Forgo(int earning, int amount) {
    const auto it = std::find_if(earnings_.begin(), earnings_.end(), [earning](const Earning& e) { return e.id == earning; });
    if (it == earnings_.end()) return;
    it->amount -= std::min(amount, it->amount);
    if (it->amount <= 0) earnings_.erase(it);
}

GameManager::Checkout::Checkout(GameManager* game, int earning) : game_(game) {
    if (!game) return;
    game->inCheckout_ = true;
    game->checkoutStepOwed_ = !std::erase(game->steppedBySettle_, earning);
    for (Earning& e : game->earnings_)
        if (e.id == earning) e.barsStepped = true;
}

GameManager::Checkout::~Checkout() {
    if (GameManager* game = game_.Get()) {
        game->inCheckout_ = false;
        game->checkoutStepOwed_ = true;
    }
}

void GameManager::Drop(int earning) { std::erase(steppedBySettle_, earning); }

int GameManager::InFlight() const {
    int total = 0;
    for (const Earning& e : earnings_) total += e.amount;
    return total;
}

void GameManager::SettlePromises() {
    // Each settle ends in Keep; one that cannot finish (what made it is gone) is dropped.
    while (!promises_.empty()) {
        const OpenPromise promise = promises_.front();
        if (promise.settle) promise.settle();
        Keep(promise.id);
    }
    while (!earnings_.empty()) {
        const Earning earning = earnings_.front();
        earnings_.erase(earnings_.begin());
        // A customer paid before reaching the checkout: its bars step now, as the checkout's
        // would, and the money's flush below makes them durable with it.
        if (!earning.barsStepped) {
            StepSliders();
            steppedBySettle_.push_back(earning.id);
            if (earning.amount == 0) world().store.Flush();
        }
        if (earning.amount != 0) AddMoney(earning.amount);
    }
}

void GameManager::LevelUp() {
    level = engine::SaturatingAdd(level, 1);
    if (DataManager* data = DataManager::instance.Get()) data->SetLevel(level);
}

void GameManager::RestartScene() { world().scenes.ReloadScene(); }
void GameManager::OpenScene(int sceneIndex) { world().scenes.LoadScene(sceneIndex); }
void GameManager::OpenScene(const std::string& sceneName) { world().scenes.LoadScene(sceneName); }

void GameManager::AttachSliders(engine::ProgressBar* foodSlider, engine::ProgressBar* customerSlider) {
    foodSlider_ = foodSlider;
    customerSlider_ = customerSlider;
    if (slidersRestored_) ShowSliders();
}

void GameManager::ShowSliders() {
    if (engine::ProgressBar* bar = foodSlider_.Get()) {
        bar->SetValue(foodProgress_);
        bar->SnapPicture();
    }
    if (engine::ProgressBar* bar = customerSlider_.Get()) {
        bar->SetValue(customerProgress_);
        bar->SnapPicture();
    }
}

void GameManager::GetSliderValues() {
    engine::Store& store = world().store;
    slidersRestored_ = true;
    if (!store.HasKey(keys::kSucceedAmountFood)) {
        store.SetFloat(keys::kSucceedAmountFood, 0.0f);
        store.SetInt(keys::kCreateFoodIndex, 0);
        store.SetInt(keys::kCreateCustomerIndex, 0);
        store.Flush();
        // The bars keep the values the scene gave them.
        foodProgress_ = foodSlider_ ? foodSlider_->Value() : 0.0f;
        customerProgress_ = customerSlider_ ? customerSlider_->Value() : 0.0f;
        return;
    }
    foodProgress_ = std::clamp(store.GetFloat(keys::kSucceedAmountFood), 0.0f, 1.0f);
    customerProgress_ = std::clamp(store.GetFloat(keys::kSucceedAmountCustomer, 0.0f), 0.0f, 1.0f);
    createFoodIndex = store.GetInt(keys::kCreateFoodIndex);
    createCustomerIndex = store.GetInt(keys::kCreateCustomerIndex);
    ShowSliders();
}

void GameManager::IncreaseSliders() {
    // At the checkout of a customer whose bars a settle has stepped, they do not step again.
    if (inCheckout_ && !checkoutStepOwed_) return;
    StepSliders();
}

void GameManager::StepSliders() {
    // The bars clamp at once, so a step that reaches or passes 1 makes a bar exactly full.
    foodProgress_ = std::clamp(foodProgress_ + foodSliderIncreaseAmount, 0.0f, 1.0f);
    customerProgress_ = std::clamp(customerProgress_ + customerSliderIncreaseAmount, 0.0f, 1.0f);
    if (engine::ProgressBar* bar = foodSlider_.Get()) bar->SetValue(foodProgress_);
    if (engine::ProgressBar* bar = customerSlider_.Get()) bar->SetValue(customerProgress_);
    if (foodProgress_ == 1.0f) {
        createFoodIndex = engine::SaturatingAdd(createFoodIndex, 1);
        // Before the bar empties: the interface reveals the new kind.
        GameEvents::Raise(GameEvent::NewFood, createFoodIndex);
        foodProgress_ = 0.0f;
    }
    if (customerProgress_ == 1.0f) {
        createCustomerIndex = engine::SaturatingAdd(createCustomerIndex, 1);
        customerProgress_ = 0.0f;
    }
    if (engine::ProgressBar* bar = foodSlider_.Get()) bar->SetValue(foodProgress_);
    if (engine::ProgressBar* bar = customerSlider_.Get()) bar->SetValue(customerProgress_);
    SetSliderValues(foodProgress_, customerProgress_);
}

void GameManager::SetSliderValues(float succeedAmountFood, float succeedAmountCustomer) {
    engine::Store& store = world().store;
    store.SetFloat(keys::kSucceedAmountFood, succeedAmountFood);
    store.SetFloat(keys::kSucceedAmountCustomer, succeedAmountCustomer);
    store.SetInt(keys::kCreateFoodIndex, createFoodIndex);
    store.SetInt(keys::kCreateCustomerIndex, createCustomerIndex);
}

void GameManager::CameraMove() {
    engine::Camera* camera = MainCamera();
    const int tier = cameraTier;
    if (!camera || tier < 1 || tier >= static_cast<int>(cameraSizeList.size()) ||
        tier >= static_cast<int>(cameraTierList.size()))
        return;
    camera->SetOrthographicSize(cameraSizeList[tier - 1]);
    engine::Handle<engine::Camera> handle(camera);
    world().tweens
        .To(
            camera->Id(), [handle] { return handle ? handle->RequestedSize() : 0.0f; },
            [handle](float size) {
                if (handle) handle->SetOrthographicSize(size);
            },
            cameraSizeList[tier], 0.2f)
        .SetEase(engine::Ease::Linear);
    world().tweens.Move(camera->node(), cameraTierList[tier], 0.2f);
}

}  // namespace KestoTemplate
