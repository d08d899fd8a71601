#pragma once
// The board controller: the single entry point of the player's taps on the scene. Every frame in
// which the pointer goes down it casts a ray through the pointer and dispatches on what it hits: an
// open platform (select, deselect, or move the selection there), a locked platform (try to buy it),
// a locked customer place (try to buy it), or a customer (hand the selection over). It owns the
// selection: at most one platform, whose top run of one kind is highlighted.
//
// Every operation updates the slots' bookkeeping at once and only spreads the motion over time, so
// taps are never locked out while foods fly.

#include <vector>

#include "board/Basket.h"
#include "board/FoodTypes.h"
#include "board/PlatformController.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Ui.h"
#include "state/Singleton.h"

class FoodManager2 : public SingletonDestroyMono<FoodManager2> {
public:
    std::vector<engine::Handle<PlatformController>> platforms;
    std::vector<engine::TemplateRef> foodPrefabs;
    std::vector<engine::TextureRef> foodImages;
    engine::Handle<engine::Image> foodImage;
    engine::Handle<engine::Image> sunShine;
    engine::Handle<engine::Image> foodImagePlacement;
    engine::Handle<engine::Node> popUpImage;
    engine::Handle<engine::Node> text;
    engine::Handle<engine::Node> continueButton;
    engine::TemplateRef cloudPrefab;
    engine::Handle<PlatformController> selectedPlatform;
    engine::Handle<engine::Node> customerCase;
    engine::Handle<engine::Node> startPoint;
    engine::Handle<engine::Node> endPoint;
    float speed = 2.0f;
    engine::Handle<engine::RectTransform> button;

    FoodTypes SelectedFoodType() const { return selectedFoodType; }

    void SelectPlatform(PlatformController& platform);
    void DeselectPlatform();
    void MoveFoodToPlatform(PlatformController* target);
    // The hand-over: one frame after the tap on a customer, the selected platform's run goes to the
    // customer, and the selection ends. With no selection left by then nothing happens.
    void CheckPickUps2(Basket& customer);
    // Switches the pulse of every platform, 0.001 s from now: on for a platform full of one kind,
    // off elsewhere.
    void CheckPickUps();

    // The overflow rule: the platform's n bottom foods vanish under clouds and the others slide down
    // n slots. Also used by the larger deal.
    void Overflow(PlatformController& platform, int n);
    // The cloud a food vanishes under, at `at`: a move's overflow, or a food a basket has no room for.
    void Puff(const engine::Vec3& at);
    // A template index that exists in foodPrefabs (draws may run past the end as kinds unlock).
    int ClampTemplateIndex(int index) const;

    // The new-food pictures: foodImages[k] shows the kind of the template k + kFirstUnlockedTemplate,
    // the kind that joins the deals when the food index reaches k + 1 (the templates before it are
    // dealt from the first start). The reveal shows the food indices 1 to kLastRevealedIndex; past
    // it the food bar still fills and the deals still grow, with no pop-up.
    static constexpr std::size_t kFirstUnlockedTemplate = 2;
    static constexpr int kLastRevealedIndex = 5;
    // The template whose kind foodImages[k] shows, or null.
    const engine::Template* TemplateOfPicture(std::size_t k) const;
    // The picture of the kind that joins at `foodIndex` (1 and up), or null.
    engine::TextureRef PictureJoiningAt(int foodIndex) const;

protected:
    void Start() override;
    void Update() override;

private:
    void HandleTap();
    FoodTypes selectedFoodType = FoodTypes::Empty;
};
