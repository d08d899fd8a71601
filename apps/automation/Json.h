#pragma once
// A small writer for one-line JSON replies. Numbers come out as short as they can while still
// reading back as the same value (a float 0.1 is written 0.1, a time of 1 s is written 1).

#include <string>
#include <vector>

namespace automation {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(const std::string& key);
    JsonWriter& String(const std::string& value);
    JsonWriter& Int(long long value);
    JsonWriter& Float(float value);
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& Text() const { return out_; }
    static std::string Escape(const std::string& value);
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);

private:
    void Separate();
    std::string out_;
    std::vector<bool> first_;   // per open container: nothing written in it yet
    bool afterKey_ = false;
};

// {"error":"..."}
std::string ErrorReply(const std::string& message);

}  // namespace automation
