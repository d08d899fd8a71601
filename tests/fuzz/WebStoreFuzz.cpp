// The web game's save, whose text (the page's greengrocer.store) comes from the fuzzer, and the
// game started on it. Whatever the text, the game starts and plays a few frames on values that
// fit their rules (GameOnStore.h); a text that does not read is kept aside as it was; and the text
// the quit leaves reads back as exactly what the game had, and is written the same again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "GameOnStore.h"
#include "platform/web/WebStore.h"

namespace {

using fuzzsupport::Fault;

// The page's storage, as a map.
class PageMap : public web::PageStorage {
public:
    std::optional<std::string> Read(const std::string& key) const override {
        const auto it = items.find(key);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    bool Write(const std::string& key, const std::string& value) override {
        items[key] = value;
        return true;
    }
    std::map<std::string, std::string> items;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PageMap page;
    page.items[web::WebStore::kKey] = text;

    std::string aside;
    const fuzzsupport::Values last = fuzzsupport::PlayAndQuit([&](engine::Log& log) {
        auto store = std::make_unique<web::WebStore>(page, log);
        aside = store->MovedAside();
        return store;
    });
    fuzzsupport::Values read;
    std::string problem;
    const bool readable = web::DecodeStore(text, read, problem);
    if (readable != aside.empty()) Fault(readable ? "a save that reads was moved aside" : "an unreadable save was not kept aside", problem);
    if (!readable && page.items.at(aside) != text) Fault("a save kept aside is not the text as it was", aside);

    const std::string saved = page.items.at(web::WebStore::kKey);
    fuzzsupport::Values back;
    if (!web::DecodeStore(saved, back, problem)) Fault("the saved text does not read back (" + problem + ")", saved);
    if (!fuzzsupport::Same(back, last))
        Fault("the saved text does not hold what the game had at its quit",
              fuzzsupport::Difference(last, back));
    if (web::EncodeStore(back) != saved) Fault("the saved text is not written the same again", saved);
    return 0;
}
