#pragma once
#include <cstdint>
#include <optional>

namespace shell {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What the setup step may ask of the main window; sizes are physical pixels.
// Every query may fail (empty). Main thread only.
class WindowGeometry {
 public:
  virtual ~WindowGeometry() = default;
  virtual std::optional<PixelSize> outer_size() const = 0;
  virtual std::optional<PixelSize> current_monitor_work_area() const = 0;
  virtual std::optional<PixelSize> primary_monitor_work_area() const = 0;
  virtual void maximize() = 0;
};

}  // namespace shell
