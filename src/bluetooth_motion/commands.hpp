#pragma once
#include <asio/awaitable.hpp>
#include <string>
#include <vector>

#include "bluetooth_motion/registry.hpp"
#include "shell/invoke.hpp"

namespace bluetooth_motion {

inline constexpr std::string_view kPairText = "请分别选择左手和右手的两台设备";
inline constexpr std::string_view kSelectedUnavailableText = "已选设备当前不可用";

// Command bodies, each answering its JSON result or one error text.
asio::awaitable<shell::Result<shell::json>> scan_devices_body(StateHandle state);
asio::awaitable<shell::Result<shell::json>> select_device_body(shell::AppHandle app, StateHandle state,
                                                               std::string device_id);
asio::awaitable<shell::Result<shell::json>> select_devices_body(shell::AppHandle app, StateHandle state,
                                                                std::vector<std::string> device_ids);
asio::awaitable<shell::Result<shell::json>> disconnect_devices_body(shell::AppHandle app, StateHandle state);
asio::awaitable<shell::Result<shell::json>> status_body(StateHandle state);

// The bridge's entries: each reads its state and arguments, runs its body on
// the async runtime and answers once.
void scan_bluetooth_motion_devices(shell::Invoke& invoke);
void select_bluetooth_motion_device(shell::Invoke& invoke);
void select_bluetooth_motion_devices(shell::Invoke& invoke);
void disconnect_bluetooth_motion_devices(shell::Invoke& invoke);
void bluetooth_motion_status(shell::Invoke& invoke);

}  // namespace bluetooth_motion
