// Random numbers, Euler angles and the memory store.
#include <gtest/gtest.h>

#include <set>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Store.h"

using namespace engine;

namespace {

TEST(RandomTest, RangesAreInclusiveAndEveryValueComesUp) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(5, 8);
        ASSERT_GE(v, 5);
        ASSERT_LE(v, 8);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{5, 6, 7, 8}));
    EXPECT_EQ(random.Range(3, 3), 3);
    const int swapped = random.Range(2, 0);
    EXPECT_TRUE(swapped >= 0 && swapped <= 2);
}

TEST(RandomTest, TheSameSeedGivesTheSameNumbers) {
    Random a(42);
    Random b(42);
    Random c(43);
    std::vector<int> fromA, fromB, fromC;
    for (int i = 0; i < 50; ++i) {
        fromA.push_back(a.Range(0, 1000));
        fromB.push_back(b.Range(0, 1000));
        fromC.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // The mapping is our own, so these are the same on every platform: the first draw of the
    // standard Mersenne Twister with seed 1 is 1791095845, and 1791095845 mod 10 is 5.
    Random fixed(1);
    EXPECT_EQ(fixed.Range(0, 9), 5);
}

TEST(MathTest, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {40, 0, 0}, {0, 180, 0}, {10, 20, 30}, {0, 0, 345}, {300, 90.5f, 0}};
    for (const Vec3& euler : cases) {
        const Quat q = FromEuler(euler);
        EXPECT_NEAR(glm::abs(glm::dot(FromEuler(ToEuler(q)), q)), 1.0f, 1e-5f)
            << euler.x << "," << euler.y << "," << euler.z;
    }
    // Turning 90 degrees about y takes forward (+z) to the right (+x).
    const Vec3 turned = FromEuler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    const Vec3 looking = LookRotation({1, 0, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(looking, Vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST(MemoryStoreTest, WritesAreVisibleAtOnceAndDurableOnlyAfterAFlush) {
    MemoryStore store;
    store.SetInt("money", 80);
    store.SetFloat("succeedAmountFood", 0.25f);
    EXPECT_TRUE(store.HasKey("money"));
    EXPECT_EQ(store.GetInt("money"), 80);
    EXPECT_TRUE(store.Durable().empty());
    store.Flush();
    store.DeleteKey("money");
    EXPECT_FALSE(store.HasKey("money"));
    EXPECT_EQ(store.Durable().at("money"), StoreValue::Int(80));
    // The other type reads as absent.
    EXPECT_EQ(store.GetInt("succeedAmountFood", -1), -1);
    EXPECT_EQ(store.GetFloat("money", 2.5f), 2.5f);
    EXPECT_EQ(store.GetInt("missing", 3), 3);
}

}  // namespace
