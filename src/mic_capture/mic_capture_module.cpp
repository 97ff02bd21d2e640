// Placeholder so the library is never empty.
namespace mic_capture {}
