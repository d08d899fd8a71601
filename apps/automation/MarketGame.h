#pragma once
// The market, as the runner sees it: its tap targets and its part of the state object.

#include <utility>
#include <vector>

#include "apps/automation/Controls.h"
#include "apps/automation/GameAdapter.h"

class CustomerMove;

namespace automation {

class MarketGame : public GameAdapter {
public:
    void Install(engine::World& world) override;
    std::optional<engine::Vec2> TargetPoint(engine::World& world, const std::string& kind, const std::string& argument,
                                            std::string& error) override;
    std::optional<Area> TargetArea(engine::World& world, const std::string& kind, const std::string& argument,
                                   std::string& error) override;
    void WriteState(engine::World& world, JsonWriter& json) override;
    void Restart(engine::World& world) override;
    std::vector<std::string> KeyNames() const override;

    // The control the runner can press whose button this is, or null for another one.
    static const Control* ControlOfButton(engine::World& world, const engine::Button* button);

private:
    // A named control that a press at its centre would reach; on failure, why.
    static std::optional<Area> ButtonArea(engine::World& world, const std::string& name, std::string& error);
    // The runner's number of a customer: from 1 in creation order, never given twice while the
    // runner runs (across relaunches too).
    int CustomerNumber(const CustomerMove& customer);
    std::vector<CustomerMove*> Customers(engine::World& world);
    std::vector<std::pair<engine::ObjectId, int>> customerNumbers_;
    int nextCustomerNumber_ = 1;
};

}  // namespace automation
