// The web game's save in the page's storage: one text under one key, read back exactly; a text
// that does not read is kept aside and the game starts empty; a write the browser refuses loses
// nothing that was saved before.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/web/WebStore.h"

namespace {

using engine::StoreValue;
using Values = std::map<std::string, StoreValue>;

// The page's storage as a map; it can be told to refuse writes, as a full one does.
class FakeStorage : public web::PageStorage {
public:
    std::optional<std::string> Read(const std::string& key) const override {
        auto it = items.find(key);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    bool Write(const std::string& key, const std::string& value) override {
        ++writes;
        if (full) return false;
        items[key] = value;
        return true;
    }
    std::map<std::string, std::string> items;
    bool full = false;
    int writes = 0;
};

struct LogFixture : ::testing::Test {
    LogFixture() {
        log.ClearSinks();
        log.AddSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    engine::Log log;
    std::vector<std::string> errors;
    FakeStorage storage;
};

bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.type != b.type) return false;
    if (a.type == StoreValue::Type::Int) return a.intValue == b.intValue;
    if (std::isnan(a.floatValue)) return std::isnan(b.floatValue);
    // Bit for bit: -0 stays -0.
    return a.floatValue == b.floatValue && std::signbit(a.floatValue) == std::signbit(b.floatValue);
}

TEST(StoreTextTest, EveryValueAndKeyReadsBackAsWritten) {
    const Values values{
        {"money", StoreValue::Int(7)},
        {"lowest", StoreValue::Int(std::numeric_limits<int>::min())},
        {"highest", StoreValue::Int(std::numeric_limits<int>::max())},
        {"widest", StoreValue::Int(std::numeric_limits<std::int64_t>::min())},
        {"beyond32Bits", StoreValue::Int(5'000'000'000LL)},
        {"tenth", StoreValue::Float(0.1f)},
        {"third", StoreValue::Float(1.0f / 3.0f)},
        {"negativeZero", StoreValue::Float(-0.0f)},
        {"tiny", StoreValue::Float(std::numeric_limits<float>::denorm_min())},
        {"huge", StoreValue::Float(std::numeric_limits<float>::max())},
        {"up", StoreValue::Float(std::numeric_limits<float>::infinity())},
        {"down", StoreValue::Float(-std::numeric_limits<float>::infinity())},
        {"nothing", StoreValue::Float(std::numeric_limits<float>::quiet_NaN())},
        {"a \"quoted\" \\ key\nwith\ta line", StoreValue::Int(1)},
        {"caf\xc3\xa9 \xf0\x9f\x8d\x8c", StoreValue::Int(2)},  // é and a banana
        {"", StoreValue::Int(3)},
    };
    const std::string text = web::EncodeStore(values);
    Values read;
    std::string problem;
    ASSERT_TRUE(web::DecodeStore(text, read, problem)) << problem << "\n" << text;
    ASSERT_EQ(read.size(), values.size()) << text;
    for (const auto& [key, value] : values) {
        ASSERT_TRUE(read.count(key)) << key;
        EXPECT_TRUE(SameValue(read.at(key), value)) << key << " in " << text;
    }
    EXPECT_EQ(web::EncodeStore(Values{}), "{\"version\":1,\"ints\":{},\"floats\":{}}");
}

TEST(StoreTextTest, SavesWrittenBeforeReadBackAndAreWrittenAgainByteForByte) {
    // Saves as the page kept them: one from a game played in the browser (a customer served, a
    // price and a float set through the protocol), and one of the edge values.
    const struct {
        const char* what;
        const char* text;
        std::size_t keys;
    } saves[] = {
        {"a game played", R"({"version":1,"ints":{"Tavora":1,"cameraTier":0,"createCustomerIndex":0,"createFoodIndex":0,"customerOpened13":0,"customerOpened14":0,"customerOpened15":0,"customerOpened4":0,"customerSpawnCount":1,"isLocked1":0,"isLocked10":1,"isLocked11":1,"isLocked12":1,"isLocked2":0,"isLocked3":0,"isLocked4":1,"isLocked5":1,"isLocked6":1,"isLocked7":1,"isLocked8":1,"isLocked9":1,"isOpened1":0,"isOpened10":0,"isOpened11":0,"isOpened12":0,"isOpened2":0,"isOpened3":0,"isOpened4":1,"isOpened5":0,"isOpened6":0,"isOpened7":0,"isOpened8":0,"isOpened9":0,"money":1234},"floats":{"succeedAmountCustomer":0.25,"succeedAmountFood":0.349999994}})", 36},
        {"the edge values", R"({"version":1,"ints":{"":3,"a \"quoted\" \\ key":1,"beyond32Bits":5000000000,"café 🍌":2,"highest":2147483647,"lowest":-2147483648,"money":7,"widest":-9223372036854775808},"floats":{"big":123456792,"down":"-Infinity","e":1.00000001e-07,"huge":3.40282347e+38,"negativeZero":-0,"nothing":"NaN","succeedAmountFood":0.25,"tenth":0.100000001,"third":0.333333343,"tiny":1.40129846e-45,"up":"Infinity"}})", 19},
    };
    for (const auto& save : saves) {
        Values read;
        std::string problem;
        ASSERT_TRUE(web::DecodeStore(save.text, read, problem)) << save.what << ": " << problem;
        EXPECT_EQ(read.size(), save.keys) << save.what;
        EXPECT_EQ(web::EncodeStore(read), save.text) << save.what;
    }
    Values edge;
    std::string problem;
    ASSERT_TRUE(web::DecodeStore(saves[1].text, edge, problem));
    EXPECT_TRUE(SameValue(edge.at("widest"), StoreValue::Int(std::numeric_limits<std::int64_t>::min())));
    EXPECT_TRUE(SameValue(edge.at("beyond32Bits"), StoreValue::Int(5'000'000'000LL)));
    EXPECT_TRUE(SameValue(edge.at("negativeZero"), StoreValue::Float(-0.0f)));
    EXPECT_TRUE(SameValue(edge.at("tiny"), StoreValue::Float(std::numeric_limits<float>::denorm_min())));
    EXPECT_TRUE(SameValue(edge.at("nothing"), StoreValue::Float(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(SameValue(edge.at("down"), StoreValue::Float(-std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(SameValue(edge.at("caf\xc3\xa9 \xf0\x9f\x8d\x8c"), StoreValue::Int(2)));
}

TEST(StoreTextTest, ReadsTextsOtherHandsWrote) {
    // As someone editing the save in the browser's tools might leave it.
    const std::string text =
        " {\n  \"floats\" : { \"speed\" : 2.5E0 , \"\\u0041\\ud83c\\udf4c\": -1e-3 },\n"
        "  \"version\": 1, \"ints\": {\"money\": -0, \"a\\/b\": 12} }\n";
    Values read;
    std::string problem;
    ASSERT_TRUE(web::DecodeStore(text, read, problem)) << problem;
    EXPECT_TRUE(SameValue(read.at("speed"), StoreValue::Float(2.5f)));
    EXPECT_TRUE(SameValue(read.at("A\xf0\x9f\x8d\x8c"), StoreValue::Float(-0.001f)));
    EXPECT_TRUE(SameValue(read.at("money"), StoreValue::Int(0)));
    EXPECT_TRUE(SameValue(read.at("a/b"), StoreValue::Int(12)));
}

TEST(StoreTextTest, RefusesTextsItDidNotWrite) {
    const struct {
        const char* why;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "money=7"},
        {"cut short", "{\"version\":1,\"ints\":{\"money\":7"},
        {"no version", "{\"ints\":{},\"floats\":{}}"},
        {"a later version", "{\"version\":2,\"ints\":{},\"floats\":{}}"},
        {"an unknown field", "{\"version\":1,\"strings\":{}}"},
        {"an int beyond 64 bits", "{\"version\":1,\"ints\":{\"a\":9223372036854775808}}"},
        {"a fraction among the ints", "{\"version\":1,\"ints\":{\"a\":1.5}}"},
        {"a float out of range", "{\"version\":1,\"floats\":{\"a\":1e39}}"},
        {"a word that is no number", "{\"version\":1,\"floats\":{\"a\":\"lots\"}}"},
        {"a key stored twice", "{\"version\":1,\"ints\":{\"a\":1},\"floats\":{\"a\":1}}"},
        {"a leading zero", "{\"version\":1,\"ints\":{\"a\":07}}"},
        {"half a surrogate pair", "{\"version\":1,\"ints\":{\"\\ud83c\":1}}"},
        {"a raw line break in a key", "{\"version\":1,\"ints\":{\"a\nb\":1}}"},
        {"text after the end", "{\"version\":1,\"ints\":{},\"floats\":{}} {}"},
        {"a trailing comma", "{\"version\":1,\"ints\":{\"a\":1,},\"floats\":{}}"},
    };
    for (const auto& c : cases) {
        Values read{{"kept", StoreValue::Int(1)}};
        std::string problem;
        EXPECT_FALSE(web::DecodeStore(c.text, read, problem)) << c.why;
        EXPECT_FALSE(problem.empty()) << c.why;
        EXPECT_EQ(read.size(), 1u) << c.why << ": a refused text changes nothing";
    }
}

using WebStoreTest = LogFixture;

TEST_F(WebStoreTest, AFlushWritesTheWholeStoreAsOneValueAndALaunchReadsItBack) {
    {
        web::WebStore store(storage, log);
        store.SetInt("money", 7);
        store.SetFloat("succeedAmountFood", 0.25f);
        EXPECT_TRUE(storage.items.empty()) << "nothing is written before a flush";
        store.Flush();
        store.SetInt("isLocked4", 0);
        store.DeleteKey("money");
        store.Flush();
        store.SetInt("unflushed", 1);  // gone with the page, as a killed game loses it
    }
    ASSERT_EQ(storage.items.size(), 1u) << "one key, written whole at every flush";
    EXPECT_EQ(storage.writes, 2);
    web::WebStore again(storage, log);
    EXPECT_EQ(again.Entries(),
              (Values{{"succeedAmountFood", StoreValue::Float(0.25f)}, {"isLocked4", StoreValue::Int(0)}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(WebStoreTest, AnUnreadableSaveIsKeptAsideWithOneErrorAndTheGameStartsEmpty) {
    const std::string junk = "{\"version\":1,\"ints\":{\"money\":7";  // cut off halfway
    storage.items[web::WebStore::kKey] = junk;
    std::string aside;
    {
        web::WebStore store(storage, log);
        EXPECT_TRUE(store.Entries().empty());
        aside = store.MovedAside();
        ASSERT_EQ(aside.rfind(web::WebStore::kAsidePrefix, 0), 0u) << aside;
        EXPECT_EQ(storage.items.at(aside), junk) << "the damaged text is kept as it was";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(aside), std::string::npos) << errors[0];
        store.SetInt("money", 3);
        store.Flush();
    }
    web::WebStore again(storage, log);
    EXPECT_EQ(again.Entries(), (Values{{"money", StoreValue::Int(3)}}));
    EXPECT_EQ(again.MovedAside(), "");
    EXPECT_EQ(storage.items.at(aside), junk);
    EXPECT_EQ(errors.size(), 1u) << "the new save reads cleanly";

    // A second damaged save goes aside too, without taking the first one's place.
    storage.items[web::WebStore::kKey] = "garbage";
    web::WebStore third(storage, log);
    EXPECT_NE(third.MovedAside(), aside);
    EXPECT_EQ(storage.items.at(third.MovedAside()), "garbage");
    EXPECT_EQ(storage.items.at(aside), junk);
}

TEST_F(WebStoreTest, AnIntBeyond32BitsIsHandedOverWholeAndTheRestOfTheSaveWithIt) {
    storage.items[web::WebStore::kKey] = "{\"version\":1,\"ints\":{\"money\":5000000000,\"isLocked4\":0},\"floats\":{}}";
    {
        web::WebStore store(storage, log);
        EXPECT_EQ(store.MovedAside(), "");
        EXPECT_EQ(store.Entries(),
                  (Values{{"isLocked4", StoreValue::Int(0)}, {"money", StoreValue::Int(5'000'000'000LL)}}));
        EXPECT_TRUE(errors.empty()) << errors.front();
        store.SetInt("level", 2);
        store.Flush();
    }
    EXPECT_EQ(storage.items.at(web::WebStore::kKey),
              "{\"version\":1,\"ints\":{\"isLocked4\":0,\"level\":2,\"money\":5000000000},\"floats\":{}}");
}

TEST_F(WebStoreTest, ARefusedWriteKeepsTheLastSaveAndTheNextFlushWritesEverything) {
    web::WebStore store(storage, log);
    store.SetInt("money", 5);
    store.Flush();
    const std::string saved = storage.items.at(web::WebStore::kKey);

    storage.full = true;
    store.SetInt("money", 9);
    store.SetInt("level", 2);
    store.Flush();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(storage.items.at(web::WebStore::kKey), saved);
    EXPECT_EQ(store.Durable(), (Values{{"money", StoreValue::Int(5)}})) << "a refused write makes nothing durable";

    storage.full = false;
    store.Flush();
    web::WebStore again(storage, log);
    EXPECT_EQ(again.Entries(), (Values{{"level", StoreValue::Int(2)}, {"money", StoreValue::Int(9)}}));
}

TEST_F(WebStoreTest, AFullStorageIsSaidOnceAndAgainOnlyAfterASaveWentThrough) {
    web::WebStore store(storage, log);
    // Flushes as the game makes them, each with the storage full or not, and how many errors there
    // are after it.
    const struct {
        bool full;
        std::size_t errors;
    } flushes[] = {
        {false, 0}, {true, 1}, {true, 1}, {true, 1}, {false, 1}, {false, 1}, {true, 2}, {true, 2}, {false, 2}, {true, 3},
    };
    int money = 0;
    for (const auto& flush : flushes) {
        storage.full = flush.full;
        store.SetInt("money", ++money);
        store.Flush();
        EXPECT_EQ(errors.size(), flush.errors) << "after the flush of money " << money;
    }
    for (const std::string& error : errors) EXPECT_NE(error.find("refused"), std::string::npos) << error;
    EXPECT_EQ(storage.writes, 10) << "every flush still tries";
    EXPECT_EQ(store.Durable(), (Values{{"money", StoreValue::Int(9)}}));
}

}  // namespace
