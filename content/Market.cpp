#include "content/Market.h"

#include "audio/SoundLibrary.h"
#include "audio/SoundManager.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "board/SuffleController.h"
#include "content/Art.h"
#include "content/Figures.h"
#include "content/Interface.h"
#include "content/Sounds.h"
#include "content/Templates.h"
#include "customers/CoinManager.h"
#include "customers/CustomerController.h"
#include "customers/LockController.h"
#include "engine/World.h"
#include "state/DataManager.h"
#include "state/DelayManager.h"
#include "state/GameManager.h"
#include "state/LevelManager.h"
#include "content/Levels.h"

namespace content {

using engine::Handle;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

// Hands the cashier of the scene now loaded to the game manager, which outlives scene reloads.
class CashierSpot : public engine::Component {
protected:
    void Awake() override {
        if (auto* game = KestoTemplate::GameManager::instance.Get()) game->female = &node();
    }
};

Node& Child(World& world, const std::string& name, Node* parent, Vec3 position = Vec3(0.0f)) {
    Node& node = world.scene.CreateNode(name, parent);
    node.localPosition = position;
    return node;
}

void BuildManagers(World& world, const Tuning& t) {
    Node& camera = Child(world, "Main Camera", nullptr, t.cameraTierList[0]);
    camera.localRotation = engine::FromEuler(t.cameraEuler);
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.minimumHalfWidth = t.minimumHalfWidth;
    cam.SetOrthographicSize(t.cameraSizeList[0]);
    cam.backgroundColor = {0.55f, 0.78f, 0.92f, 1};

    Child(world, "DataManager", nullptr).AddComponent<KestoTemplate::DataManager>();
    auto& game = Child(world, "GameManager", nullptr).AddComponent<KestoTemplate::GameManager>();
    game.autoLevel = t.autoLevel;
    game.levelCount = t.levelCount;
    game.levelLoopFrom = t.levelLoopFrom;
    game.foodSliderIncreaseAmount = t.foodSliderIncreaseAmount;
    game.customerSliderIncreaseAmount = t.customerSliderIncreaseAmount;
    game.cameraTierList = t.cameraTierList;
    game.cameraSizeList = t.cameraSizeList;
    game.opendPlatformIndex = t.opendPlatformIndex;
    Child(world, "DelayManager", nullptr).AddComponent<KestoTemplate::DelayManager>();

    // The named sounds (after the data manager: they read the sound setting): the market's music.
    auto& library = Child(world, "SoundLibrary", nullptr).AddComponent<KestoTemplate::SoundLibrary>();
    KestoTemplate::Sound music;
    music.name = "music";
    music.clip = MusicClip();
    music.volume = t.musicVolume;
    music.loop = true;
    music.playOnAwake = true;
    library.sounds.push_back(music);

    Node& soundNode = Child(world, "SoundManager", nullptr);
    auto source = [&](const char* clip) {
        auto& s = soundNode.AddComponent<engine::AudioSource>();
        s.clip = EffectClip(clip);
        return Handle<engine::AudioSource>(&s);
    };
    auto& sound = soundNode.AddComponent<SoundManager>();
    for (const SoundEffect& effect : kSoundEffects) sound.*effect.source = source(effect.clip);
}

// A lock's price, as tall as a small phone at the widest tier needs to read it.
constexpr float kPriceSize = 0.6f;
// A shelf's price, in its lock's space: just before the sign, over the middle of its pale panel
// as the camera sees it, its foot clear of the cover.
const Vec3 kShelfPriceAt{0.0f, 0.11f, -0.05f};

// The parts every lock has: the price sign (its own sprite), the price text and the padlock.
LockController& LockParts(World& world, Node& lockNode, int cost, int id, Vec3 textAt, Vec3 padlockAt) {
    const Art& art = MarketArt();
    auto& sign = lockNode.AddComponent<engine::SpriteRenderer>();
    sign.sprite = art.priceSign;
    sign.size = {1.45f, 1.3f};  // wide enough for a price of three digits
    auto& lock = lockNode.AddComponent<LockController>();
    lock.lockCost = cost;
    lock.lockID = id;
    Node& price = Child(world, "Price", &lockNode, textAt);
    auto& label = price.AddComponent<engine::TextMesh>();
    label.characterSize = kPriceSize;
    lock.priceText = &label;
    Node& padlock = Child(world, "Padlock", &lockNode, padlockAt);
    padlock.AddComponent<engine::MeshRenderer>().mesh = art.padlock;
    lock.lockImage = &padlock;
    lock.Restore();  // now, shown or not: a lock its shelf or its tier hides keeps its key as well
    return lock;
}

// A customer place's lock lies on the floor at the spot where its customer will wait: the sign flat,
// the padlock and the price standing on it, and the pale figure of the customer to come just
// behind. The lock's node is that customer's waiting place.
LockController& BuildPlaceLock(World& world, const Tuning::CustomerPlace& place, Vec3 spot, Node& spawner) {
    Node& lockNode = Child(world, "Place Lock " + std::to_string(place.lockId), &spawner, spot + Vec3(0, 0.03f, 0));
    lockNode.localRotation = engine::FromEuler({90.0f, 0.0f, 0.0f});  // the sign faces up
    // Over the sign and up to the figure's head (the node's -z is up), no deeper than the figure.
    auto& box = lockNode.AddComponent<engine::BoxCollider>();
    box.size = {1.3f, 0.8f, 2.6f};
    box.center = {0.0f, 0.1f, -1.2f};
    // The price stands facing the camera over the sign, high enough that its foot clears the sign
    // and the floor (under them its digits would be sliced flat).
    LockController& lock = LockParts(world, lockNode, place.lockCost, place.lockId, {0, -0.1f, -0.16f}, {0, 0.2f, -0.75f});
    const engine::Quat upright = engine::FromEuler({-90.0f, 0.0f, 0.0f});
    lock.priceText->node().localRotation = engine::FromEuler({-35.0f, 0.0f, 0.0f});
    lock.lockImage->localRotation = upright;
    // Facing the shelves, as the customer will.
    Node& awaited = world.Instantiate(*AwaitedCustomerTemplate(), &lockNode);
    awaited.SetPosition(spot + Vec3(0.0f, 0.0f, 0.45f));
    awaited.SetRotation(engine::FromEuler({0.0f, 180.0f, 0.0f}));
    awaited.localScale = Vec3(1.3f);
    return lock;
}

PlatformController& BuildPlatform(World& world, const Tuning& t, const PlatformTuning& p, Node* parent) {
    const Art& art = MarketArt();
    Node& root = Child(world, "Platform " + std::to_string(p.id), parent, p.position);
    auto& platform = root.AddComponent<PlatformController>();
    platform.platformID = p.id;
    platform.isLocked = p.isLocked;
    platform.isOpened = p.isOpened;
    platform.platformFoodCount = t.slotsPerPlatform;
    const Vec3 middle(0.0f, 0.0f, t.shelfSize.y * 0.5f);

    // The shelf: its mesh carries the material with the pulse hue.
    Node& model = Child(world, "Model", &root, middle);
    auto& box = model.AddComponent<engine::BoxCollider>();
    box.size = {t.shelfSize.x, t.slotHeight + t.tapHeight, t.shelfSize.y};
    box.center = {0, (t.slotHeight + t.tapHeight) * 0.5f, 0};
    Node& visual = Child(world, "Visual", &model);
    Node& mesh = Child(world, "Mesh", &visual);
    mesh.localScale = {t.shelfSize.x, t.slotHeight / 0.5f, t.shelfSize.y};
    auto& renderer = mesh.AddComponent<engine::MeshRenderer>();
    renderer.mesh = art.shelf;
    renderer.material.SetFloat(PlatformController::kHueProperty, PlatformController::kHueAtRest);
    platform.platformModel = &model;
    platform.shelfRenderer = &renderer;

    // The lock: the covered table, the price sign standing in its cover, the price text as its
    // first child, the padlock as its second. The taps reach it where they reach the shelf.
    Node& lockNode = Child(world, "Lock", &root, middle + Vec3(0, art.lockHeight, 0));
    auto& lockBox = lockNode.AddComponent<engine::BoxCollider>();
    lockBox.size = {t.shelfSize.x, t.slotHeight + t.tapHeight, t.shelfSize.y};
    lockBox.center = {0.0f, 0.5f * (t.slotHeight + t.tapHeight) - art.lockHeight, 0.0f};
    lockNode.AddComponent<engine::MeshRenderer>().mesh = art.lockedShelf;
    LockController& lock = LockParts(world, lockNode, p.lockCost, p.lockId, kShelfPriceAt, {0, 0.7f, 0});
    // The price faces the camera, so that it reads at its full height.
    lock.priceText->node().localRotation = engine::FromEuler({t.cameraEuler.x, 0.0f, 0.0f});
    platform.lockModel = &lockNode;

    // The slots, bottom first: from the near end of the shelf away from the player.
    for (int i = 0; i < t.slotsPerPlatform; ++i) {
        Node& slot = Child(world, "Point " + std::to_string(i), &root,
                           {0.0f, t.slotHeight, t.firstSlotOffset + t.slotSpacing * static_cast<float>(i)});
        slot.tag = "Point";
        slot.AddComponent<Point>();
    }
    return platform;
}

void BuildMarket(World& world, Tuning t) {
    BuildManagers(world, t);
    const InterfaceParts ui = BuildInterface(world, t);

    Node& ground = Child(world, "Market", nullptr);
    Child(world, "Floor", &ground, {0, 0, 0}).AddComponent<engine::MeshRenderer>().mesh = MarketArt().floor;

    Node& shelves = Child(world, "Shelves", nullptr);
    std::vector<PlatformController*> platforms;
    for (const auto& p : t.platforms) platforms.push_back(&BuildPlatform(world, t, p, &shelves));
    for (std::size_t i = 0; i < t.platforms.size(); ++i) {
        auto* lock = platforms[i]->lockModel->GetComponent<LockController>();
        for (int id : t.platforms[i].revealsOnTierUp)
            for (PlatformController* q : platforms)
                if (q->platformID == id) lock->targetPlatforms.emplace_back(q);
    }

    // The level flow: it loads the level's layout around the shelves and reports the level's start.
    Child(world, "LevelManager", nullptr).AddComponent<KestoTemplate::LevelManager>();

    // Where customers walk, wait and pay, and the locks of the customer places.
    Node& customers = Child(world, "Customers", nullptr);
    auto& spawner = customers.AddComponent<CustomerController>();
    spawner.customerPrefab = CustomerTemplate();
    std::vector<Node*> enterPoints;
    for (std::size_t i = 0; i < t.enterPoints.size(); ++i) {
        enterPoints.push_back(&Child(world, "Enter " + std::to_string(i), &customers, t.enterPoints[i]));
        spawner.enterPointList.emplace_back(enterPoints.back());
    }
    for (std::size_t i = 0; i < t.exitPoints.size(); ++i)
        spawner.exitPointList.emplace_back(&Child(world, "Exit " + std::to_string(i), &customers, t.exitPoints[i]));
    Node& purchasing = Child(world, "PurchasingPoint", &customers, t.purchasingPoint);
    spawner.purchasingPoint = &purchasing;
    spawner.checkoutPause = t.checkoutPause;
    spawner.checkoutWalk = t.checkoutWalk;
    for (std::size_t j = 0; j < t.customerPlaces.size() && j + 3 < t.enterPoints.size(); ++j)
        spawner.placeLocks.emplace_back(&BuildPlaceLock(world, t.customerPlaces[j], t.enterPoints[j + 3], customers));
    Node& desk = Child(world, "Checkout", nullptr, t.customerCase);
    desk.AddComponent<engine::MeshRenderer>().mesh = MarketArt().desk;
    Node& cashierSpot = Child(world, "Cashier", nullptr, t.female);
    cashierSpot.AddComponent<CashierSpot>();
    // The cashier stands on the floor at the end of the counter, looking along it to the till.
    Node& cashier = world.Instantiate(*CashierTemplate(), &cashierSpot);
    cashier.localPosition = {0.0f, -t.female.y, 0.0f};
    cashier.localRotation = engine::LookRotation({1.0f, 0.0f, 0.25f});

    Node& boardNode = Child(world, "Board", nullptr);
    auto& board = boardNode.AddComponent<FoodManager2>();
    for (PlatformController* p : platforms) board.platforms.emplace_back(p);
    for (const FoodTypes kind : t.foods) {
        auto templ = world.resources.Load(std::string("foods/") + FoodTypeName(kind));
        board.foodPrefabs.push_back(templ ? templ : FoodTemplate(kind));
    }
    board.cloudPrefab = world.resources.Load("effects/cloud");
    board.customerCase = &desk;
    board.endPoint = enterPoints.size() > 2 ? enterPoints[2] : nullptr;
    board.startPoint = enterPoints.empty() ? nullptr : enterPoints[0];
    ConnectInterface(world, ui, board, t);

    // Coins fly over everything, on a screen canvas of their own, from a pool.
    Node& coinLayer = Child(world, "Coins", nullptr);
    coinLayer.AddComponent<engine::Canvas>().sortingOrder = 10;
    coinLayer.AddComponent<engine::RectTransform>().Stretch();
    Node& coinNode = Child(world, "CoinManager", nullptr);
    auto& pool = coinNode.AddComponent<DesignPatterns::ObjectPool::ObjectPool>();
    pool.parent = &coinLayer;
    pool.initPoolSize = t.coinPoolSize;
    pool.objectToPool = CoinTemplate();
    auto& coins = coinNode.AddComponent<CoinManager>();
    coins.objectPool = &pool;
    coins.target = ui.moneyCounter;
    coinNode.AddComponent<CoinAudioObserver>().coinManager = &coins;

    Node& dealNode = Child(world, "Deal", nullptr, {0.0f, 1.0f, -2.0f});
    auto& deal = dealNode.AddComponent<SuffleController>();
    deal.button = ui.dealButton;
    deal.buttonRestY = t.dealButtonY;
    deal.buttonPressedY = t.dealButtonPressedY;
    deal.placeHolder = &Child(world, "PlaceHolder", nullptr, t.placeHolder);
    Handle<SuffleController> dealHandle(&deal);
    ui.dealButton->AddListener(deal, [dealHandle] {
        if (dealHandle) dealHandle->SuffleMore();
    });

    BuildTutorial(world, ui);
}

}  // namespace

int RegisterMarket(World& world, Tuning tuning) {
    Validate(tuning, world.log);
    for (const FoodTypes kind : tuning.foods)
        world.resources.Register(std::string("foods/") + FoodTypeName(kind), FoodTemplate(kind));
    world.resources.Register("effects/cloud", CloudTemplate());
    RegisterLevels(world);
    return world.scenes.Register("market", [tuning](World& w) { BuildMarket(w, tuning); });
}

void InstallMarket(World& world) {
    const int index = RegisterMarket(world, MarketTuning());
    world.scenes.LoadSceneNow(index);
}

}  // namespace content
