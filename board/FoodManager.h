#pragma once
// The older move controller. It reads the taps itself and works on a board whose foods are the
// children of each platform's foodHolder node (bottom to top in child order), while the slots give
// positions and occupancy. A first tap selects every food of the platform's top kind; a tap on
// another platform fills that platform's free slots from the bottom with the source's top foods; a
// tap on the selected platform cancels. After each move attempt taps are ignored for a second.
// A scene runs either this controller or the board controller, never both on the same platforms.

#include <vector>

#include "board/FoodTypes.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "state/Singleton.h"

class PlatformController;

class FoodManager : public SingletonDestroyMono<FoodManager> {
public:
    bool canMakeMove = false;
    std::vector<engine::TemplateRef> foodPrefabs;
    std::vector<engine::Handle<engine::Node>> selectedFoodList;
    FoodTypes selectedFoodType = FoodTypes::Empty;
    engine::Handle<PlatformController> firstPlatform;
    engine::Handle<PlatformController> lastPlatform;
    FoodTypes firstType = FoodTypes::Empty;
    FoodTypes lastType = FoodTypes::Empty;

    void SelectFood(PlatformController& platformController);
    void MoveFoodToNextPlatform(PlatformController& platformController);
    void ResetDatas(PlatformController* platformController);
    void Wait(float delay);

protected:
    void Start() override;
    void Update() override;
};
