/*
 * Provides the system's serial ports, with libserialport for the listing and open_tty_port for
 * opening. Each listed port is copied into a SerialPortInfo, so the result holds no pointers into
 * the library's list.
 */
#include "motion_device/system_serial_ports.hpp"

#include <libserialport.h>

#include "motion_device/tty_port.hpp"
#include "motion_device/utf8.hpp"

namespace motion_device {
namespace {

// Frees the whole list with its ports however the listing function ends, also when copying a text
// throws.
struct PortListDeleter {
  void operator()(sp_port** list) const { sp_free_port_list(list); }
};

std::string last_error_text() {
  // The library allocates this message, so it is copied first and then freed with the library's
  // own call.
  char* text = sp_last_error_message();
  std::string out = text ? to_valid_utf8(text) : std::string("serial port listing failed");
  sp_free_error_message(text);
  return out;
}

std::optional<std::string> optional_text(const char* text) {
  if (!text) return std::nullopt;
  return to_valid_utf8(text);
}

class SystemSerialPorts final : public SerialPorts {
 public:
  shell::Result<std::vector<SerialPortInfo>> list() override { return list_system_serial_ports(); }
  shell::Result<std::unique_ptr<SerialPort>> open(const std::string& name) override {
    return open_tty_port(name);
  }
};

}  // namespace

shell::Result<std::vector<SerialPortInfo>> list_system_serial_ports() {
  sp_port** raw = nullptr;
  if (sp_list_ports(&raw) != SP_OK) return shell::fail(last_error_text());
  std::unique_ptr<sp_port*, PortListDeleter> list(raw);
  std::vector<SerialPortInfo> ports;
  // The library ends the array with a null entry.
  for (sp_port** p = list.get(); p && *p; ++p) {
    SerialPortInfo info;
    info.name = to_valid_utf8(sp_get_port_name(*p));
    // Other transports have no USB descriptors, so those ports keep Kind::Other and can be chosen
    // by port name only.
    if (sp_get_port_transport(*p) == SP_TRANSPORT_USB) {
      info.kind = SerialPortInfo::Kind::Usb;
      int vid = 0, pid = 0;
      // If the ids cannot be read the product id stays 0, which is not among the accepted ids; the
      // product text or port name can still match.
      if (sp_get_port_usb_vid_pid(*p, &vid, &pid) == SP_OK)
        info.usb_product_id = static_cast<std::uint16_t>(pid);
      info.manufacturer = optional_text(sp_get_port_usb_manufacturer(*p));
      info.product = optional_text(sp_get_port_usb_product(*p));
    }
    ports.push_back(std::move(info));
  }
  return ports;
}

std::shared_ptr<SerialPorts> system_serial_ports() { return std::make_shared<SystemSerialPorts>(); }

}  // namespace motion_device
