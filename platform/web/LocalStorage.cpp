// The web game's save in the browser: window.localStorage behind the PageStorage of WebStore.h.

#include <emscripten.h>

#include "platform/web/WebStore.h"

// Local storage can be missing or refuse to work (a private window, storage turned off): then
// nothing reads and nothing writes, and the game plays on what it has in memory.
EM_JS(int, PageStorageLength, (const char* key), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        return value === null ? -1 : lengthBytesUTF8(value);
    } catch (e) {
        return -1;
    }
});

EM_JS(void, PageStorageCopy, (const char* key, char* out, int size), {
    var value = "";
    try {
        value = window.localStorage.getItem(UTF8ToString(key)) || "";
    } catch (e) {
    }
    stringToUTF8(value, out, size);
});

EM_JS(int, PageStorageWrite, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

namespace web {

std::optional<std::string> LocalStorage::Read(const std::string& key) const {
    const int length = PageStorageLength(key.c_str());
    if (length < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    PageStorageCopy(key.c_str(), value.data(), length + 1);
    value.resize(static_cast<std::size_t>(length));
    return value;
}

bool LocalStorage::Write(const std::string& key, const std::string& value) {
    return PageStorageWrite(key.c_str(), value.c_str()) != 0;
}

}  // namespace web
