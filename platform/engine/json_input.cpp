#include "platform/engine/json_input.h"

#include <fstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace ws::json_input {

namespace {

// Builds the value as nlohmann's own parser does, and on the way keeps where it is, so a number
// out of range or a value nested too deep is reported at its JSON pointer rather than thrown.
template <class Json>
class Builder {
public:
    using Int = typename Json::number_integer_t;
    using Unsigned = typename Json::number_unsigned_t;
    using Float = typename Json::number_float_t;
    using String = typename Json::string_t;
    using Binary = typename Json::binary_t;

    Builder(Json& root, const std::string& label, std::string& error)
        : root_(root), label_(label), error_(error) {}

    bool null() { return Put(Json(nullptr)) != nullptr; }
    bool boolean(bool v) { return Put(Json(v)) != nullptr; }
    bool number_integer(Int v) { return Put(Json(v)) != nullptr; }
    bool number_unsigned(Unsigned v) { return Put(Json(v)) != nullptr; }
    bool number_float(Float v, const String&) { return Put(Json(v)) != nullptr; }
    bool string(String& v) { return Put(Json(std::move(v))) != nullptr; }
    bool binary(Binary& v) { return Put(Json::binary(std::move(v))) != nullptr; }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool key(String& k) {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t, const std::string& token, const typename Json::exception& e) {
        if (e.id == 406) {
            // The only out-of-range error of a text parse: a number beyond a double.
            error_ = label_ + Where() + ": number " + token + " is out of range";
            return false;
        }
        // nlohmann writes "[json.exception.parse_error.101] parse error at line 3, column 5: detail".
        const std::string what = e.what();
        const size_t at = what.find("at line ");
        if (at == std::string::npos) {
            error_ = label_ + ": malformed JSON: " + what;
        } else {
            const size_t colon = what.find(": ", at);
            error_ = label_ + " at " + what.substr(at + 3, colon - at - 3) + ": malformed JSON: " +
                     (colon == std::string::npos ? std::string() : what.substr(colon + 2));
        }
        return false;
    }

private:
    struct Container {
        Json* value;
        String key;  // of the member being read, in an object
    };

    // Stores the next value where the parse is: the root, the member of the current key or the
    // next element. Null when nothing was stored.
    Json* Put(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& container = *open_.back().value;
        if (container.is_array()) {
            container.push_back(std::move(v));
            return &container.back();
        }
        Json& slot = container[open_.back().key];
        slot = std::move(v);
        return &slot;
    }

    bool Open(Json&& empty) {
        if (open_.size() >= kMaxDepth) {
            error_ = label_ + Where() + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        Json* value = Put(std::move(empty));
        open_.push_back({value, {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    // " at <pointer>" of the value about to be read; empty at the root.
    std::string Where() const {
        std::string pointer;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Json& c = *open_[i].value;
            const bool innermost = i + 1 == open_.size();
            pointer += '/';
            if (c.is_array())
                pointer += std::to_string(innermost ? c.size() : c.size() - 1);
            else
                pointer += PointerStep(open_[i].key);
        }
        return pointer.empty() ? pointer : " at " + pointer;
    }

    Json& root_;
    const std::string& label_;
    std::string& error_;
    std::vector<Container> open_;
};

}  // namespace

std::string PointerStep(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

template <class Json>
bool Parse(std::string_view text, const std::string& label, Json& out, std::string& error) {
    Json root;
    Builder<Json> builder(root, label, error);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        if (error.empty()) error = label + ": malformed JSON";
        return false;
    }
    out = std::move(root);
    return true;
}

template <class Json>
bool ReadFile(const std::filesystem::path& path, const std::string& label, Json& out, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = label + ": no such file";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = label + ": is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    // A failed open, or a read error (which the stream turns into badbit rather than throwing).
    if (in.bad() || !in.eof()) {
        error = label + ": cannot be read";
        return false;
    }
    return Parse(text, label, out, error);
}

template bool Parse(std::string_view, const std::string&, nlohmann::json&, std::string&);
template bool Parse(std::string_view, const std::string&, nlohmann::ordered_json&, std::string&);
template bool ReadFile(const std::filesystem::path&, const std::string&, nlohmann::json&, std::string&);
template bool ReadFile(const std::filesystem::path&, const std::string&, nlohmann::ordered_json&,
                       std::string&);

}  // namespace ws::json_input
