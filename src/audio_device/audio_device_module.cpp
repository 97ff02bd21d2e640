// Placeholder so the library is never empty.
namespace audio_device {}
