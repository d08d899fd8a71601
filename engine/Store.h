#pragma once
// The persisted key-value store: integers and floats under string keys. Writes change the store at
// once; Flush() makes every change so far durable in one atomic step. A value read with the other
// type (an int key read as a float) yields the default, as if the key were absent. Integers are kept
// as wide as a store file may hold them, so that a value beyond 32 bits reaches the game as it is
// stored; GetInt reads such a value as its default, and Entries() shows it whole.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct StoreValue {
    enum class Type { Int, Float } type = Type::Int;
    std::int64_t intValue = 0;
    float floatValue = 0.0f;

    static StoreValue Int(std::int64_t v) { return {Type::Int, v, 0.0f}; }
    static StoreValue Float(float v) { return {Type::Float, 0, v}; }
    bool operator==(const StoreValue&) const = default;
};

class Store {
public:
    virtual ~Store() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void Flush() = 0;
    // Every key with its current value, in key order.
    virtual std::map<std::string, StoreValue> Entries() const = 0;
};

// A store in memory. It keeps what the last flush made durable, so tests can tell a flushed write
// from one that a killed process would lose.
class MemoryStore : public Store {
public:
    MemoryStore() = default;
    explicit MemoryStore(std::map<std::string, StoreValue> durable) : values_(durable), durable_(std::move(durable)) {}

    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetInt(const std::string& key, int value) override { Set(key, StoreValue::Int(value)); }
    void SetFloat(const std::string& key, float value) override { Set(key, StoreValue::Float(value)); }
    void DeleteKey(const std::string& key) override;
    void Flush() override;
    std::map<std::string, StoreValue> Entries() const override { return values_; }

    // What survives a kill: the state as of the last flush.
    const std::map<std::string, StoreValue>& Durable() const { return durable_; }
    int FlushCount() const { return flushCount_; }

protected:
    // Keys changed or deleted since the last flush.
    const std::vector<std::string>& Dirty() const { return dirty_; }
    void ClearDirty() { dirty_.clear(); }
    void MarkDurable() { durable_ = values_; }
    void LoadValues(std::map<std::string, StoreValue> values) {
        values_ = values;
        durable_ = std::move(values);
        dirty_.clear();
    }
    const std::map<std::string, StoreValue>& Values() const { return values_; }

private:
    void Set(const std::string& key, StoreValue value);
    void MarkDirty(const std::string& key);

    std::map<std::string, StoreValue> values_;
    std::map<std::string, StoreValue> durable_;
    std::vector<std::string> dirty_;
    int flushCount_ = 0;
};

}  // namespace engine
