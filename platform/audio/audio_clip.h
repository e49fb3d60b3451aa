#pragma once
// A loaded sound: a shared handle to what the device decoded. Copies are cheap and share the data;
// the data lives while any handle (a source, a playing voice, the clip cache) holds it.

#include <cstdint>
#include <memory>
#include <string>

namespace ws {

// What a device keeps for a clip; each device derives its own (the mixer keeps its decoded chunk).
struct ClipData {
    virtual ~ClipData() = default;
    std::string name;      // its path under the audio folder, for logs and test records
    double seconds = 0;    // length of one pass
};

class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::shared_ptr<const ClipData> data) : data_(std::move(data)) {}

    explicit operator bool() const { return data_ != nullptr; }
    const std::string& name() const;
    double seconds() const { return data_ ? data_->seconds : 0; }
    const ClipData* data() const { return data_.get(); }
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }

private:
    std::shared_ptr<const ClipData> data_;
};

// The header facts of a sound file, read without decoding it.
struct ClipFileInfo {
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;  // samples per channel
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};

// Reads a PCM or float WAV, or an Ogg Vorbis file. False with the reason in *error when the file
// cannot be read or is neither.
bool ReadClipFileInfo(const std::string& file, ClipFileInfo* info, std::string* error);

}  // namespace ws
