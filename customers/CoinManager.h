#pragma once
// A served customer pays in coins: each pops up at the screen point of the checkout desk, waits its
// turn, flies to the money counter and adds its value to the money when it lands. Coins live on a
// screen-space canvas, so their positions are screen points (in canvas units), and they come from
// a pool and go back to it after their flight.
//
// Two small observers react: the money panel pulses at every landing, and a sound hook listens to
// coin creation (the payment's coin sound itself comes from the game sound).

#include <string>

#include "customers/ObjectPool.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class CoinManager : public engine::Component {
public:
    static inline engine::Handle<CoinManager> Instance;

    engine::Event<> OnMoved;    // a coin has reached the counter
    engine::Event<> OnCreated;  // a coin has finished popping up

    engine::Handle<engine::Node> objectToPool;
    engine::Handle<engine::RectTransform> target;  // the money counter
    engine::Handle<DesignPatterns::ObjectPool::ObjectPool> objectPool;
    std::vector<engine::Handle<engine::Node>> pooledCoins;

    // Sends one coin worth `foodPrice` from the screen point of `customer` to the counter, its
    // flight starting `delay` s after its pop-up; its money lands through the game manager as part
    // of `earning` (0: money of its own). False when the pool gave no coin.
    bool Setup(engine::Node& customer, float delay, int foodPrice, int earning = 0);
    void Created() { OnCreated.Invoke(); }
    void Moved() { OnMoved.Invoke(); }

    // Coins between their set-up and their landing, and coins idle in the pool.
    int Flying() const;
    int Idle() const;

protected:
    void Awake() override { Instance = this; }
};

class Coin : public engine::Component {
public:
    engine::Handle<DesignPatterns::ObjectPool::PooledObject> pooledObject;
    engine::Handle<engine::Text> caoinText;
    int earning = 0;  // the payment this coin belongs to

    // The pop-up at the desk, the pause, the flight to the counter and the landing.
    void Move(int coinAmount, float delay, engine::Node& caseObj);
    // The screen point, in canvas units, the coin stands at.
    void PlaceAt(engine::Vec2 canvasPoint);

protected:
    void Awake() override;
};

// On the money panel: a short pulse at every landing coin.
class CoinPanelObserver : public engine::Component {
public:
    void Scale();

protected:
    void Start() override;
};

// Listens to coin creation; coins make no sound of their own.
class CoinAudioObserver : public engine::Component {
public:
    engine::Handle<CoinManager> coinManager;
    void SoundOn() {}

protected:
    void Awake() override;
};
