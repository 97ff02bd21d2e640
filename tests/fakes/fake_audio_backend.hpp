/*
 * Stands in for an audio library so that tests can drive a capture without hardware. The code
 * under test asks the backend for a device, the device builds a stream from the scripted config
 * and error texts, and each built stream leaves a shared record in `streams`. The test pushes
 * packets through that record and reads from it whether the stream was played or released.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio_device/audio_backend.hpp"

namespace fakes {

// What the test sees of one built stream: it delivers packets through it.
struct FakeStream {
  audio_device::InputConfig config;
  audio_device::DataCallback on_data;
  audio_device::ErrorCallback on_error;
  bool playing = false;
  bool released = false;

  template <class Sample>
  void deliver(const std::vector<Sample>& samples, audio_device::PacketInstants instants = {}) {
    // Packets are dropped silently before play() and after the stream is destroyed, so a test that
    // delivers too early sees missing samples, not a failure here.
    if (on_data && playing && !released) on_data(samples.data(), samples.size(), instants);
  }
};

// An audio library with one scriptable default input device.
class FakeAudioBackend : public audio_device::AudioBackend {
 public:
  bool has_device = true;
  shell::Result<audio_device::InputConfig> config =
      audio_device::InputConfig{1, 48000, audio_device::SampleFormat::F32};
  std::string build_error;
  std::string play_error;
  std::vector<std::shared_ptr<FakeStream>> streams;

  std::shared_ptr<FakeStream> last() const { return streams.empty() ? nullptr : streams.back(); }

  std::unique_ptr<audio_device::InputDevice> default_input_device() override {
    if (!has_device) return nullptr;
    return std::make_unique<Device>(*this);
  }

 private:
  class Stream : public audio_device::InputStream {
   public:
    Stream(std::shared_ptr<FakeStream> state, std::string play_error)
        : state_(std::move(state)), play_error_(std::move(play_error)) {}
    ~Stream() override {
      // The test shares this record, so it stays readable after the stream is gone. Clearing the
      // callback also frees whatever the callback had captured.
      state_->released = true;
      state_->on_data = nullptr;
    }
    shell::Result<void> play() override {
      if (!play_error_.empty()) return shell::fail(play_error_);
      state_->playing = true;
      return {};
    }

   private:
    std::shared_ptr<FakeStream> state_;
    std::string play_error_;
  };

  class Device : public audio_device::InputDevice {
   public:
    explicit Device(FakeAudioBackend& backend) : backend_(backend) {}
    shell::Result<audio_device::InputConfig> default_input_config() override { return backend_.config; }
    shell::Result<std::unique_ptr<audio_device::InputStream>> build_input_stream(
        const audio_device::InputConfig& config, audio_device::DataCallback on_data,
        audio_device::ErrorCallback on_error) override {
      if (!backend_.build_error.empty()) return shell::fail(backend_.build_error);
      auto state = std::make_shared<FakeStream>(FakeStream{config, std::move(on_data), std::move(on_error)});
      // Recorded before play() runs, so a stream whose play() fails still shows up in last().
      backend_.streams.push_back(state);
      return std::unique_ptr<audio_device::InputStream>(std::make_unique<Stream>(state, backend_.play_error));
    }

   private:
    // Held by reference, so the backend must outlive its devices.
    FakeAudioBackend& backend_;
  };
};

}  // namespace fakes
