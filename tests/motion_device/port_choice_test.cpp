/*
 * Checks which serial ports are taken for the sensor and under what name the device is then shown.
 * The table pairs a port description with the verdict and the name. One loop asks
 * is_motion_device_port for each row, and motion_device_name for the chosen ones.
 */
#include "motion_device/port_choice.hpp"

#include <gtest/gtest.h>

namespace {

using motion_device::SerialPortInfo;
using Kind = SerialPortInfo::Kind;

struct Case {
  const char* name;
  // In order: port name, kind, USB product id, maker text, product text; the two texts may be
  // absent.
  SerialPortInfo port;
  bool chosen;
  std::string device_name;  // when chosen
};

// Three ways lead to a choice: a USB port whose product text contains the board name in any case;
// a USB port whose maker contains "seeed" in any case with id 0x8065, 0x0065 or 0x0165; or
// "usbmodem" in lower case in the port name, whatever the kind.
const Case kCases[] = {
    {"product names the board in any case",
     {"/dev/ttyACM0", Kind::Usb, 0x1234, std::nullopt, "My XIAO NRF52840 sense PLUS v2"},
     true,
     "My XIAO NRF52840 sense PLUS v2"},
    {"board name as product of a non-usb port",
     {"/dev/ttyS0", Kind::Other, 0, std::nullopt, "XIAO nRF52840 Sense Plus"},
     false,
     ""},
    {"seeed maker with product id 0x8065",
     {"/dev/ttyACM1", Kind::Usb, 0x8065, "SEEED Studio", std::nullopt},
     true,
     "SEEED Studio"},
    {"seeed maker with product id 0x0065",
     {"/dev/ttyACM1", Kind::Usb, 0x0065, "Seeed", "Sense"},
     true,
     "Sense"},
    {"seeed maker with product id 0x0165", {"/dev/ttyACM1", Kind::Usb, 0x0165, "xSeEeDx", ""}, true, ""},
    {"seeed maker with another product id", {"/dev/ttyACM1", Kind::Usb, 0x8045, "Seeed", "Other"}, false, ""},
    {"seeed maker, other product id, usbmodem name",
     {"/dev/cu.usbmodem1", Kind::Usb, 0x8045, "Seeed", "Other"},
     true,
     "Other"},
    {"product id without a maker text",
     {"/dev/ttyACM1", Kind::Usb, 0x8065, std::nullopt, std::nullopt},
     false,
     ""},
    {"product id with another maker",
     {"/dev/ttyACM1", Kind::Usb, 0x8065, "Arduino", std::nullopt},
     false,
     ""},
    {"usbmodem in a non-usb port's name",
     {"/dev/cu.usbmodem14101", Kind::Other, 0, "Seeed", "Other"},
     true,
     "XIAO nRF52840 Sense Plus"},
    {"usbmodem only in capitals",
     {"/dev/cu.USBMODEM1", Kind::Other, 0, std::nullopt, std::nullopt},
     false,
     ""},
    {"usb port with neither text",
     {"/dev/usbmodem0", Kind::Usb, 0, std::nullopt, std::nullopt},
     true,
     "XIAO nRF52840 Sense Plus"},
    {"plain serial port", {"/dev/ttyS0", Kind::Other, 0, std::nullopt, std::nullopt}, false, ""},
};

TEST(PortChoice, ChoosesTheSensorAndNamesIt) {
  for (const auto& c : kCases) {
    EXPECT_EQ(motion_device::is_motion_device_port(c.port), c.chosen) << c.name;
    if (c.chosen) {
      // The product text comes first, even when empty, then the maker, then the fixed board name.
      // A non-USB port gets the fixed name although its texts are set.
      EXPECT_EQ(motion_device::motion_device_name(c.port), c.device_name) << c.name;
    }
  }
}

}  // namespace
