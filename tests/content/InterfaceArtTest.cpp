// The interface's pictures made in code: each paints as large as it says it is (a picture whose
// pixels do not fill its size is not drawn at all), each is a shape and not a block, the ones a
// player tells apart differ, and the pointing hand's tip is where the hands are placed by.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/InterfaceArt.h"

namespace {

using engine::TextureRef;

struct Named {
    std::string name;
    TextureRef picture;
};

std::vector<Named> All() {
    const content::InterfaceArt& art = content::InterfacePictures();
    std::vector<Named> all = {{"restart", art.restart},         {"gear", art.gear},
                              {"soundOn", art.soundOn},         {"soundOff", art.soundOff},
                              {"vibrationOn", art.vibrationOn}, {"vibrationOff", art.vibrationOff},
                              {"customer", art.customer},       {"hand", art.hand},
                              {"sunshine", art.sunshine},       {"ribbon", art.ribbon},
                              {"turnPhone", art.turnPhone}};
    for (int i = 0; i < 5; ++i) {
        all.push_back({"happy " + std::to_string(i), art.happyFaces[i]});
        all.push_back({"sad " + std::to_string(i), art.sadFaces[i]});
    }
    return all;
}

// The share of pixels in which two pictures of one size differ clearly.
float Difference(const engine::Texture& a, const engine::Texture& b) {
    const auto& pa = a.Pixels();
    const auto& pb = b.Pixels();
    int differ = 0;
    for (std::size_t i = 0; i + 3 < pa.size() && i + 3 < pb.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d += std::abs(pa[i + c] - pb[i + c]);
        if (d > 80) ++differ;
    }
    return static_cast<float>(differ) / static_cast<float>(pa.size() / 4);
}

TEST(InterfaceArtTest, EveryPictureFillsItsSizeWithAShape) {
    for (const Named& n : All()) {
        SCOPED_TRACE(n.name);
        ASSERT_NE(n.picture, nullptr);
        const auto& rgba = n.picture->Pixels();
        ASSERT_EQ(rgba.size(), static_cast<std::size_t>(n.picture->width) * n.picture->height * 4);
        int clear = 0, solid = 0;
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            if (rgba[i] == 0) ++clear;
            if (rgba[i] > 128) ++solid;
        }
        const int all = static_cast<int>(rgba.size() / 4);
        EXPECT_GT(solid, all / 20) << "something is painted";
        EXPECT_GT(clear, all / 10) << "around a shape, not over the whole picture";
    }
}

TEST(InterfaceArtTest, WhatAPlayerTellsApartLooksDifferent) {
    const content::InterfaceArt& art = content::InterfacePictures();
    EXPECT_GT(Difference(*art.soundOn, *art.soundOff), 0.03f);
    EXPECT_GT(Difference(*art.vibrationOn, *art.vibrationOff), 0.03f);
    std::vector<TextureRef> faces(std::begin(art.happyFaces), std::end(art.happyFaces));
    faces.insert(faces.end(), std::begin(art.sadFaces), std::end(art.sadFaces));
    for (std::size_t a = 0; a < faces.size(); ++a)
        for (std::size_t b = a + 1; b < faces.size(); ++b)
            EXPECT_GT(Difference(*faces[a], *faces[b]), 0.01f) << "faces " << a << " and " << b;
}

TEST(InterfaceArtTest, TheHandsTipIsWhereItIsPlacedBy) {
    const engine::Texture& hand = *content::InterfacePictures().hand;
    const auto& rgba = hand.Pixels();
    // The topmost row with paint, and the middle of the paint there.
    for (int y = 0; y < hand.height; ++y) {
        int sum = 0, count = 0;
        for (int x = 0; x < hand.width; ++x)
            if (rgba[(static_cast<std::size_t>(y) * hand.width + x) * 4 + 3] > 128) {
                sum += x;
                ++count;
            }
        if (!count) continue;
        const float tipX = (static_cast<float>(sum) / count + 0.5f) / hand.width;
        const float tipY = 1.0f - (y + 0.5f) / hand.height;  // from the bottom
        EXPECT_NEAR(tipX, content::kHandTipX, 0.03f);
        EXPECT_NEAR(tipY, content::kHandTipY, 0.03f);
        return;
    }
    FAIL() << "an empty hand";
}

}  // namespace
