#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "bluetooth_motion/registry.hpp"
#include "shell/app_handle.hpp"

namespace bluetooth_motion {

// Silence after which the task asks whether its sensor is still connected.
inline constexpr Millis NOTIFICATION_SILENCE{2'000};
inline constexpr const char* kSensorLostText = "腕部传感器连接已断开";

// Starts the sensor's notification task, detached, on `executor`. The task
// turns tap frames into motion-tap events and battery values into status
// events, and on a lost link (or a stream that ends or is refused) takes
// the sensor out of the registry. It ends silently once `record.stop` is set.
void spawn_sensor_notifications(asio::any_io_executor executor, shell::AppHandle app, StateHandle state,
                                const ConnectedMotionSensor& record);

}  // namespace bluetooth_motion
