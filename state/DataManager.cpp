#include "state/DataManager.h"

#include "state/Singleton.h"

namespace KestoTemplate {

void DataManager::Awake() {
    if (!RegisterFirstSurvivor(*this, instance)) return;
    const engine::Store& store = world().store;
    level = store.GetInt(LEVEL_DATA, 1);
    money = store.GetInt(MONEY_DATA, 0);
    sound = store.GetInt(SOUND_DATA, 1) == 1;
    vibration = store.GetInt(VIBRATION_DATA, 1) == 1;
}

void DataManager::SetLevel(int _level) {
    level = _level;
    world().store.SetInt(LEVEL_DATA, level);
    world().store.Flush();
}

void DataManager::SetMoney(int _money) {
    money = _money;
    world().store.SetInt(MONEY_DATA, money);
    world().store.Flush();
}

void DataManager::SetSound(bool isOn) {
    world().store.SetInt(SOUND_DATA, isOn ? 1 : 0);
    world().store.Flush();
    sound = isOn;
}

void DataManager::SetVibration(bool isOn) {
    world().store.SetInt(VIBRATION_DATA, isOn ? 1 : 0);
    world().store.Flush();
    vibration = isOn;
}

}  // namespace KestoTemplate
