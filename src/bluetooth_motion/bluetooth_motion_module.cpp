// Placeholder so the library is never empty.
namespace bluetooth_motion {}
