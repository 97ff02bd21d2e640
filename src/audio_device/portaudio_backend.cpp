/*
 * Captures sound through PortAudio behind the backend interfaces. A query takes a library
 * reference, finds the default device and hands that reference to the device object, which shares
 * it with each stream it opens, so the library stays up until the last of them is gone. Opening a
 * stream starts nothing; packets flow after play(), on PortAudio's thread, where the callback
 * converts the times and calls the owner's functions. Destroying the stream stops and closes it
 * before its callback state and library reference go.
 */
#include "audio_device/portaudio_backend.hpp"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace audio_device {
namespace {

// One reference on the library. PortAudio counts initialisations, so each
// query and each open stream holds its own and the last one terminates it;
// a fresh query after that sees devices plugged in meanwhile.
class PaLibrary {
 public:
  // Constructing only after Pa_Initialize succeeds keeps the calls paired, since the destructor
  // terminates and a failed start must not be terminated. Null means the library did not start.
  static std::shared_ptr<PaLibrary> acquire() {
    if (Pa_Initialize() != paNoError) return nullptr;
    return std::shared_ptr<PaLibrary>(new PaLibrary());
  }
  ~PaLibrary() { Pa_Terminate(); }
  PaLibrary(const PaLibrary&) = delete;
  PaLibrary& operator=(const PaLibrary&) = delete;

 private:
  PaLibrary() = default;
};

std::string pa_text(PaError error) { return Pa_GetErrorText(error); }

StreamInstant to_instant(PaTime seconds) {
  // The negated test also catches NaN, whose conversion to an integer would be undefined.
  if (!(seconds > 0)) return {};
  const double whole = std::floor(seconds);
  // 2.5 s gives whole 2 and nanos 500'000'000; the cap keeps nanos below a full second.
  const auto nanos = static_cast<std::uint32_t>(std::min((seconds - whole) * 1e9, 999'999'999.0));
  return {static_cast<std::int64_t>(whole), nanos};
}

std::optional<PaSampleFormat> pa_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::F32:
      return paFloat32;
    case SampleFormat::I16:
      return paInt16;
    case SampleFormat::I32:
      return paInt32;
    case SampleFormat::I8:
      return paInt8;
    case SampleFormat::U8:
      return paUInt8;
    default:
      // An unmapped format opens no stream: build_input_stream turns the empty optional into an
      // error.
      return std::nullopt;
  }
}

struct CallbackContext {
  DataCallback on_data;
  ErrorCallback on_error;
  unsigned channels = 1;
};

int on_pa_packet(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                 PaStreamCallbackFlags flags, void* user) {
  auto* ctx = static_cast<CallbackContext*>(user);
  try {
    // An overflow is reported before the packet is handed on as usual, so on_error here does not
    // mean the stream has ended.
    if ((flags & paInputOverflow) && ctx->on_error) ctx->on_error("input overflow");
    PacketInstants instants;
    instants.callback = to_instant(time ? time->currentTime : 0);
    // Some host APIs leave the capture time at 0 (unknown): count the packet
    // as captured when it is handed over rather than decades ago.
    instants.capture =
        (time && time->inputBufferAdcTime > 0) ? to_instant(time->inputBufferAdcTime) : instants.callback;
    // The count is in samples, not frames: 480 frames of 2 channels give 960. A missing input
    // buffer gives a count of 0.
    ctx->on_data(input, input ? frames * ctx->channels : 0, instants);
  } catch (...) {
    // Nothing may unwind into the library's thread.
  }
  return paContinue;
}

class PaInputStream final : public InputStream {
 public:
  PaInputStream(std::shared_ptr<PaLibrary> library, std::unique_ptr<CallbackContext> ctx)
      : library_(std::move(library)), ctx_(std::move(ctx)) {}
  ~PaInputStream() override {
    if (!stream_) return;
    if (started_) Pa_StopStream(stream_);  // returns once the callback has finished
    Pa_CloseStream(stream_);
  }
  PaInputStream(const PaInputStream&) = delete;
  PaInputStream& operator=(const PaInputStream&) = delete;

  PaStream** handle() { return &stream_; }
  CallbackContext* context() { return ctx_.get(); }

  shell::Result<void> play() override {
    const PaError err = Pa_StartStream(stream_);
    if (err != paNoError) return shell::fail(pa_text(err));
    started_ = true;
    return {};
  }

 private:
  std::shared_ptr<PaLibrary> library_;
  // PortAudio keeps a raw pointer to this object as the callback's user data, so it must stay at
  // one address until the stream is closed.
  std::unique_ptr<CallbackContext> ctx_;
  PaStream* stream_ = nullptr;
  bool started_ = false;
};

class PaInputDevice final : public InputDevice {
 public:
  PaInputDevice(std::shared_ptr<PaLibrary> library, PaDeviceIndex index)
      : library_(std::move(library)), index_(index) {}

  shell::Result<InputConfig> default_input_config() override {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
    if (!info || info->maxInputChannels < 1) return shell::fail(pa_text(paInvalidDevice));
    InputConfig config;
    // PortAudio names no preferred channel count or format: take at most two
    // channels (what every capture device offers) as float samples.
    config.channels = static_cast<std::uint16_t>(std::min(info->maxInputChannels, 2));
    config.sample_rate = static_cast<std::uint32_t>(std::lround(info->defaultSampleRate));
    config.format = SampleFormat::F32;
    return config;
  }

  shell::Result<std::unique_ptr<InputStream>> build_input_stream(const InputConfig& config,
                                                                 DataCallback on_data,
                                                                 ErrorCallback on_error) override {
    const auto format = pa_format(config.format);
    if (!format) return shell::fail(pa_text(paSampleFormatNotSupported));
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
    if (!info) return shell::fail(pa_text(paInvalidDevice));
    PaStreamParameters params{};
    params.device = index_;
    params.channelCount = config.channels;
    params.sampleFormat = *format;
    params.suggestedLatency = info->defaultLowInputLatency;
    auto ctx = std::make_unique<CallbackContext>(
        CallbackContext{std::move(on_data), std::move(on_error), config.channels});
    auto stream = std::make_unique<PaInputStream>(library_, std::move(ctx));
    // The null output parameters open the stream for capture only, and the unspecified buffer size
    // lets the packet length vary, so on_pa_packet must go by its frames argument.
    const PaError err =
        Pa_OpenStream(stream->handle(), &params, nullptr, config.sample_rate, paFramesPerBufferUnspecified,
                      paNoFlag, on_pa_packet, stream->context());
    if (err != paNoError) return shell::fail(pa_text(err));
    return std::unique_ptr<InputStream>(std::move(stream));
  }

 private:
  std::shared_ptr<PaLibrary> library_;
  PaDeviceIndex index_;
};

class PortAudioBackend final : public AudioBackend {
 public:
  std::unique_ptr<InputDevice> default_input_device() override {
    auto library = PaLibrary::acquire();
    if (!library) return nullptr;
    const PaDeviceIndex index = Pa_GetDefaultInputDevice();
    if (index == paNoDevice) return nullptr;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info || info->maxInputChannels < 1) return nullptr;
    // Device indices hold only while the library stays initialised, so the reference moves along
    // with the index.
    return std::make_unique<PaInputDevice>(std::move(library), index);
  }
};

}  // namespace

// Looks at the device's description without opening it; the library reference lasts only for this
// call.
bool has_default_output_device() {
  auto library = PaLibrary::acquire();
  if (!library) return false;
  const PaDeviceIndex index = Pa_GetDefaultOutputDevice();
  if (index == paNoDevice) return false;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  return info && info->maxOutputChannels > 0;
}

std::shared_ptr<AudioBackend> default_audio_backend() {
  // The shared object holds no library reference itself, so keeping it for the program's life does
  // not freeze the device list.
  static const std::shared_ptr<AudioBackend> backend = std::make_shared<PortAudioBackend>();
  return backend;
}

}  // namespace audio_device
