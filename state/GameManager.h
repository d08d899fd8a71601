#pragma once
// The running state the whole game shares: level, money, the food kinds unlocked, the number of
// customers, the camera tier and the steps of the two progress bars. Created right after the data
// manager, it survives scene reloads; a copy that comes with a reloaded scene is destroyed at once
// (after it has made sure the customer count is in the store).

#include <functional>
#include <string>
#include <vector>

#include "engine/World.h"

namespace KestoTemplate {

class GameManager : public engine::Component {
public:
    bool autoLevel = false;
    int level = 1;
    int levelCount = 10;
    int levelLoopFrom = 3;
    int money = 0;
    int createFoodIndex = 0;
    int createCustomerIndex = 0;
    float foodSliderIncreaseAmount = 0.1f;
    float customerSliderIncreaseAmount = 0.25f;
    int customerSpawnCount = 0;
    std::vector<engine::Vec3> cameraTierList;
    std::vector<float> cameraSizeList;
    std::vector<int> opendPlatformIndex;
    int cameraTier = 0;
    engine::Handle<engine::Node> female;

    static inline engine::Handle<GameManager> instance;

    void AddMoney(int amount);

    // The money that one owner keeps: what is already promised to purchases whose price is taken
    // later (when a lock's shrink ends) is not spent again. A promise is settled at once, with its
    // price taken and stored, when the game must settle (a quit, a scene reload, a hidden page).
    int Spendable() const { return money - promised_; }
    int Promised() const { return promised_; }
    // Records a promise of `amount`; `settle` finishes the purchase at once and ends in Keep.
    int Promise(int amount, std::function<void()> settle);
    // The promise is kept: its amount no longer counts as promised (the caller takes the price).
    void Keep(int promise);
    void LevelUp();
    void RestartScene();
    void OpenScene(int sceneIndex);
    void OpenScene(const std::string& sceneName);

    void GetSliderValues();
    void SetSliderValues(float succeedAmountFood, float succeedAmountCustomer);
    void CameraMove();

    // The main camera in use now; after a scene reload that is the reloaded scene's camera.
    engine::Camera* MainCamera();
    // Takes the camera of a freshly loaded scene and places it for the current tier.
    void AdoptSceneCamera();

protected:
    void Awake() override;
    void Start() override;

private:
    void PlaceCameraForStoredTier();
    void SettlePromises();
    engine::Handle<engine::Camera> camera2;

    struct OpenPromise {
        int id = 0;
        int amount = 0;
        std::function<void()> settle;
    };
    std::vector<OpenPromise> promises_;
    int promised_ = 0;
    int nextPromise_ = 1;
};

}  // namespace KestoTemplate
