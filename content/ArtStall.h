#pragma once
// A market stall as a part to merge into bigger decoration meshes: a wooden counter with crates of
// produce, four posts and a striped awning with a scalloped edge. The stall stands on y = 0 over
// its origin with its counter facing -z; the levels dress the market with stalls of their own
// colours.

#include <vector>

#include "content/MeshBuilder.h"

namespace content::art {

struct StallStyle {
    float width = 2.4f;
    engine::Color wood{0.72f, 0.50f, 0.30f, 1.0f};
    engine::Color stripeA{0.86f, 0.24f, 0.22f, 1.0f};
    engine::Color stripeB{0.97f, 0.95f, 0.9f, 1.0f};
    int stripes = 8;
    // One crate for each colour of produce, left to right.
    std::vector<engine::Color> produce{{0.9f, 0.2f, 0.15f, 1.0f}, {0.98f, 0.6f, 0.1f, 1.0f}, {0.45f, 0.7f, 0.2f, 1.0f}};
    bool sign = true;
    float overhang = 0.45f;  // how far the awning reaches past the counter's front
};

void AddStall(MeshBuilder& builder, const engine::Mat4& at, const StallStyle& style);

}  // namespace content::art
