#pragma once
// The running state the whole game shares: level, money, the food kinds unlocked, the number of
// customers, the camera tier and the steps of the two progress bars. Created right after the data
// manager, it survives scene reloads; a copy that comes with a reloaded scene is destroyed at once
// (after it has made sure the customer count is in the store).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "state/GameEvents.h"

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

    // The moments of play, raised and heard through GameEvents (the registered manager's).
    GameEvents events;

    void AddMoney(int amount);
    // The keys a purchase stores, each with its value.
    using StoredKeys = std::vector<std::pair<std::string, int>>;
    // Pays for a purchase: takes the price as AddMoney(-price) does, and stores the purchase's keys
    // with the money in one flush, so that a save holds all of a purchase or none of it.
    void Buy(int price, const StoredKeys& purchase);

    // The money that one owner keeps: what is already promised to purchases whose price is taken
    // later (when a lock's shrink ends) is not spent again. A promise is settled at once, with its
    // price taken and stored, when the game must settle (a quit, a scene reload, a hidden page).
    int Spendable() const { return money - promised_; }
    int Promised() const { return promised_; }
    // Records a promise of `amount`; `settle` finishes the purchase at once and ends in Keep.
    int Promise(int amount, std::function<void()> settle);
    // The promise is kept: its amount no longer counts as promised (the caller takes the price).
    void Keep(int promise);
    // Money earned and not yet in hand: a full basket's payment, from the moment the basket is
    // full until its coins land. Each coin that lands brings its part through Land; settling adds
    // at once whatever has not landed, and a coin that lands after that brings nothing more.
    //
    // Progression happens in two places, once per paid customer: the purchase sound at the
    // checkout steps both bars (IncreaseSliders), and a settle steps them for every earning whose
    // customer has not reached the checkout yet. A customer the settle has stepped for, that then
    // reaches the checkout all the same (a hidden page coming back), does not step them again.
    int Earn(int amount);
    void Land(int earning, int amount);
    // Part of an earning that will never land (a payment whose coin could not be sent).
    void Forgo(int earning, int amount);
    int InFlight() const;
    // The customer of `earning` pays at the checkout: while the scope lives, IncreaseSliders steps
    // the bars for it only if no settle has stepped them already.
    class Checkout {
    public:
        Checkout(GameManager* game, int earning);
        ~Checkout();
        Checkout(const Checkout&) = delete;
        Checkout& operator=(const Checkout&) = delete;

    private:
        engine::Handle<GameManager> game_;
    };
    // The customer of `earning` is gone before it paid (its scene went away): nothing waits on it.
    void Drop(int earning);

    // The two progress bars of the scene's interface, handed over when it starts. The progress
    // itself lives here: bars of a reloaded scene are given it at once.
    void AttachSliders(engine::ProgressBar* foodSlider, engine::ProgressBar* customerSlider);
    float FoodProgress() const { return foodProgress_; }
    float CustomerProgress() const { return customerProgress_; }
    void LevelUp();
    void RestartScene();
    void OpenScene(int sceneIndex);
    void OpenScene(const std::string& sceneName);

    void GetSliderValues();
    // One paid customer: both bars step; a full bar raises its counter and starts again.
    void IncreaseSliders();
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
    // Adds `amount` to the money and stores it, with a purchase's keys, in one flush.
    void ChangeMoney(long long amount, const StoredKeys& purchase);
    void PlaceCameraForStoredTier();
    void SettlePromises();
    void ShowSliders();
    engine::Handle<engine::Camera> camera2;
    engine::Handle<engine::ProgressBar> foodSlider_;
    engine::Handle<engine::ProgressBar> customerSlider_;
    float foodProgress_ = 0.0f;
    float customerProgress_ = 0.0f;
    bool slidersRestored_ = false;

    struct Earning {
        int id = 0;
        int amount = 0;  // not landed yet
        bool barsStepped = false;
    };
    std::vector<Earning> earnings_;
    // Earnings settled before their customers reached the checkout: their bars have stepped.
    std::vector<int> steppedBySettle_;
    // While a customer pays at the checkout: whether the purchase sound's step is still owed.
    bool inCheckout_ = false;
    bool checkoutStepOwed_ = true;
    void StepSliders();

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
