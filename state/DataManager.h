#pragma once
// The gateway to the four basic stored values: level, money, sound and vibration. Registered first
// of all managers, it survives scene reloads; a copy that comes with a reloaded scene goes at once.

#include <string>

#include "engine/World.h"

namespace KestoTemplate {

class DataManager : public engine::Component {
public:
    const std::string LEVEL_DATA = "level";
    const std::string MONEY_DATA = "money";
    const std::string SOUND_DATA = "sound";
    const std::string VIBRATION_DATA = "vibration";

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
