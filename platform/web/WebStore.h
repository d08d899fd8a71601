#pragma once
// The web game's save, in the browser's local storage. The whole store is one JSON text under one
// key, so a flush replaces the old save in a single write and a page closed at any moment keeps
// either the old save or the new one, never half of each. A text that does not read back is kept
// aside under a key of its own, one error line is logged, and the game starts with an empty
// store; like the desktop's, it never crashes over its save.
//
// The text reads {"version":1,"ints":{"money":7},"floats":{"succeedAmountFood":0.25}}: keys in
// key order, floats written with enough digits to read back as the same float.

#include <map>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Store.h"

namespace web {

// Named strings kept by the page: its local storage, or a map in tests.
class PageStorage {
public:
    virtual ~PageStorage() = default;
    // Nothing when the key is absent or the browser keeps no storage for the page.
    virtual std::optional<std::string> Read(const std::string& key) const = 0;
    // False when the browser refuses (its storage full, or turned off for the page).
    virtual bool Write(const std::string& key, const std::string& value) = 0;
};

// window.localStorage; reads nothing and writes nothing where the browser has none to give.
class LocalStorage : public PageStorage {
public:
    std::optional<std::string> Read(const std::string& key) const override;
    bool Write(const std::string& key, const std::string& value) override;
};

std::string EncodeStore(const std::map<std::string, engine::StoreValue>& values);
// False, with what is wrong in `problem`, for a text EncodeStore did not write.
bool DecodeStore(const std::string& text, std::map<std::string, engine::StoreValue>& values, std::string& problem);

class WebStore : public engine::MemoryStore {
public:
    static constexpr const char* kKey = "greengrocer.store";
    // An unreadable save goes to kAsidePrefix + the time in milliseconds since 1970.
    static constexpr const char* kAsidePrefix = "greengrocer.store.unreadable-";

    WebStore(PageStorage& storage, engine::Log& log);

    void Flush() override;

    // The key an unreadable save was moved to; empty when the save read cleanly.
    const std::string& MovedAside() const { return movedAside_; }

private:
    PageStorage& storage_;
    engine::Log& log_;
    std::string movedAside_;
    bool refused_ = false;  // the last flush was refused, and said so
};

}  // namespace web
