#pragma once
// The gateway to the four basic stored values: level, money, sound and vibration. Registered first
// of all managers, it survives scene reloads; a copy that comes with a reloaded scene goes at once.
// Before it reads anything it reads every stored value against its rule (state/StoreKeys.h), so
// that no manager starts from a value that does not fit.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "state/StoreKeys.h"

namespace KestoTemplate {

class DataManager : public engine::Component {
public:
    const std::string LEVEL_DATA = keys::kLevel;
    const std::string MONEY_DATA = keys::kMoney;
    const std::string SOUND_DATA = keys::kSound;
    const std::string VIBRATION_DATA = keys::kVibration;

    int level = 1;
    int money = 0;
    bool sound = true;
    bool vibration = true;

    static inline engine::Handle<DataManager> instance;

    void SetLevel(int _level);
    void SetMoney(int _money);
    void SetSound(bool isOn);
    void SetVibration(bool isOn);

protected:
    void Awake() override;
};

}  // namespace KestoTemplate
