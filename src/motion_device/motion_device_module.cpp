// Placeholder so the library is never empty.
namespace motion_device {}
