// Placeholder so the library is never empty.
namespace app_update {}
