/*
 * Table tests for the functions that turn raw Bluetooth bytes into battery readings, taps and
 * sensor identity. They call the decoders directly, with no harness, clock or registry. Two kinds
 * of refusal are kept apart: a frame that is refused as a whole gives an empty optional, while an
 * accepted frame may still hold single fields that are empty because their value was out of range.
 * Most rows sit on or just beside a limit, so moving a limit in a decoder should break a named
 * case.
 */
#include "bluetooth_motion/protocol.hpp"

#include <gtest/gtest.h>

#include "bluetooth_motion/fake_backend.hpp"

namespace bluetooth_motion {
namespace {

using Bytes = ble::Bytes;
using std::nullopt;
using O8 = std::optional<std::uint8_t>;
using O16 = std::optional<std::uint16_t>;
using OB = std::optional<bool>;

// One payload and its expected reading. Index 2 holds the version, 3 the percentage, 4-5 the id
// word and, in version 2, 6-7 the millivolts and 8 the flags. Words are little-endian: 0x34 0x12
// gives 0x1234, and 0xB8 0x0B gives 0x0BB8 = 3000 mV. Flag bit 0 is external power, bit 1
// charging, bit 2 a valid voltage. The battery initialisers follow the order millivolts, percent,
// external power, charging.
struct AdvertisementCase {
  const char* label;
  Bytes data;
  bool decodes;
  std::uint8_t version;
  std::uint16_t word;
  SensorBatteryReading battery;
};

class AdvertisementTest : public ::testing::TestWithParam<AdvertisementCase> {};

TEST_P(AdvertisementTest, Decodes) {
  const auto& c = GetParam();
  auto ad = parse_sensor_advertisement(c.data);
  ASSERT_EQ(ad.has_value(), c.decodes);
  // A refused payload has nothing to compare, so the remaining fields of such a row are
  // placeholders.
  if (!ad) return;
  EXPECT_EQ(ad->version, c.version);
  EXPECT_EQ(ad->short_id_word, c.word);
  EXPECT_EQ(ad->battery.millivolts, c.battery.millivolts);
  EXPECT_EQ(ad->battery.percent, c.battery.percent);
  EXPECT_EQ(ad->battery.external_power, c.battery.external_power);
  EXPECT_EQ(ad->battery.charging, c.battery.charging);
}

// Zero percent means unknown in version 1 but is a real reading in version 2 with a valid voltage.
// A voltage of 0x09C3 = 2499 mV, or a clear valid flag, drops both voltage and percentage yet
// keeps the power flags. A percentage of 0x65 = 101 drops only itself. A version 2 payload of
// eight bytes lacks the flags, so it is read by the version 1 rules: 0x32 = 50 % and no other
// battery field, though the version still reads 2.
INSTANTIATE_TEST_SUITE_P(
    Table, AdvertisementTest,
    ::testing::Values(AdvertisementCase{"v1",
                                        {0x43, 0x56, 0x01, 0x64, 0xAB, 0x00},
                                        true,
                                        1,
                                        0x00AB,
                                        {nullopt, O8(100), nullopt, nullopt}},
                      AdvertisementCase{
                          "v1_zero_percent", {0x43, 0x56, 0x01, 0x00, 0xAB, 0x00}, true, 1, 0x00AB, {}},
                      AdvertisementCase{"v2_full",
                                        {0x43, 0x56, 0x02, 0x00, 0x34, 0x12, 0xB8, 0x0B, 0x05},
                                        true,
                                        2,
                                        0x1234,
                                        {O16(3000), O8(0), OB(true), OB(false)}},
                      AdvertisementCase{"v2_low_mv",
                                        {0x43, 0x56, 0x02, 0x00, 0x34, 0x12, 0xC3, 0x09, 0x05},
                                        true,
                                        2,
                                        0x1234,
                                        {nullopt, nullopt, OB(true), OB(false)}},
                      AdvertisementCase{"v2_mv_invalid_flag",
                                        {0x43, 0x56, 0x02, 0x00, 0x34, 0x12, 0xB8, 0x0B, 0x03},
                                        true,
                                        2,
                                        0x1234,
                                        {nullopt, nullopt, OB(true), OB(true)}},
                      AdvertisementCase{"v2_charging",
                                        {0x43, 0x56, 0x02, 0x00, 0x34, 0x12, 0xB8, 0x0B, 0x06},
                                        true,
                                        2,
                                        0x1234,
                                        {O16(3000), O8(0), OB(false), OB(true)}},
                      AdvertisementCase{"v2_percent_over_100",
                                        {0x43, 0x56, 0x02, 0x65, 0x34, 0x12, 0xB8, 0x0B, 0x04},
                                        true,
                                        2,
                                        0x1234,
                                        {O16(3000), nullopt, OB(false), OB(false)}},
                      AdvertisementCase{"v2_short_is_v1",
                                        {0x43, 0x56, 0x02, 0x32, 0x34, 0x12, 0xB8, 0x0B},
                                        true,
                                        2,
                                        0x1234,
                                        {nullopt, O8(50), nullopt, nullopt}},
                      AdvertisementCase{"v2_trailing_ignored",
                                        {0x43, 0x56, 0x02, 0x10, 0x01, 0x00, 0x94, 0x11, 0x04, 0xFF, 0xFF},
                                        true,
                                        2,
                                        0x0001,
                                        {O16(4500), O8(16), OB(false), OB(false)}},
                      AdvertisementCase{"v3", {0x43, 0x56, 0x03, 0x64, 0xAB, 0x00}, false, 0, 0, {}},
                      AdvertisementCase{"five_bytes", {0x43, 0x56, 0x01, 0x64, 0xAB}, false, 0, 0, {}},
                      AdvertisementCase{"other_tag", {0x43, 0x57, 0x01, 0x64, 0xAB, 0x00}, false, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The layout is kind, percentage, little-endian millivolts, flags, with the flag bits of the
// version 2 advertisement. An empty expectation means the whole frame is refused.
struct StatusCase {
  const char* label;
  Bytes value;
  std::optional<SensorBatteryReading> expected;
};

class StatusFrameTest : public ::testing::TestWithParam<StatusCase> {};

// Comparing whole optionals catches a wrongly accepted frame as well as a wrong field.
TEST_P(StatusFrameTest, Decodes) { EXPECT_EQ(decode_status_frame(GetParam().value), GetParam().expected); }

// The voltage limits are inclusive: 2500 (0x09C4) and 4500 (0x1194) pass, 2499 and 4501 do not.
// Unlike in an advertisement, a bad voltage or a clear valid flag refuses the entire frame, power
// flags included. A percentage of 101 empties that field alone, 0 is kept, and the sixth byte in
// percent_zero is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusFrameTest,
    ::testing::Values(StatusCase{"percent_101",
                                 {0x01, 0x65, 0xB8, 0x0B, 0x04},
                                 SensorBatteryReading{O16(3000), nullopt, OB(false), OB(false)}},
                      StatusCase{"mv_flag_clear", {0x01, 0x50, 0xB8, 0x0B, 0x01}, nullopt},
                      StatusCase{"four_bytes", {0x01, 0x50, 0xB8, 0x0B}, nullopt},
                      StatusCase{"mv_4500",
                                 {0x01, 0x50, 0x94, 0x11, 0x07},
                                 SensorBatteryReading{O16(4500), O8(80), OB(true), OB(true)}},
                      StatusCase{"mv_4501", {0x01, 0x50, 0x95, 0x11, 0x04}, nullopt},
                      StatusCase{"mv_2499", {0x01, 0x50, 0xC3, 0x09, 0x04}, nullopt},
                      StatusCase{"percent_zero",
                                 {0x01, 0x00, 0xC4, 0x09, 0x04, 0x99},
                                 SensorBatteryReading{O16(2500), O8(0), OB(false), OB(false)}},
                      StatusCase{"wrong_kind", {0x02, 0x50, 0xB8, 0x0B, 0x04}, nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Zero is refused here, as are 101 and an empty value. Just the first byte is read, so {0x01,
// 0xFF} gives 1.
TEST(BatteryLevel, AcceptsOneToHundredOnly) {
  struct Case {
    Bytes value;
    std::optional<std::uint8_t> percent;
  };
  const Case cases[] = {
      {{}, nullopt}, {{0x00}, nullopt}, {{0x64}, O8(100)}, {{0x65}, nullopt}, {{0x01, 0xFF}, O8(1)}};
  for (const auto& c : cases) EXPECT_EQ(decode_battery_level(c.value), c.percent);
}

// Builds a tap frame with little-endian numbers; bytes 12 and 13 stay zero. The size must be at
// least 15 because index 14 is written unconditionally. The 15-byte case therefore has all its
// fields in place and can fail on length alone.
Bytes tap(std::uint8_t kind, std::uint8_t gesture, std::uint16_t seq, std::uint32_t peak,
          std::uint32_t detected, std::uint8_t battery, std::size_t size = 16) {
  Bytes b(size, 0);
  b[0] = kind;
  b[1] = gesture;
  b[2] = seq & 0xFF;
  b[3] = seq >> 8;
  for (int i = 0; i < 4; ++i) {
    // Lowest byte first: a peak of 1000 = 0x03E8 is stored as E8 03 00 00.
    b[4 + i] = (peak >> (8 * i)) & 0xFF;
    b[8 + i] = (detected >> (8 * i)) & 0xFF;
  }
  b[14] = battery;
  return b;
}

TEST(TapFrame, DecodesFieldsLatencyAndSource) {
  struct Case {
    const char* label;
    Bytes value;
    bool decodes;
    double latency;
    std::string_view source;
    std::optional<std::uint8_t> battery;
  };
  // Latency is the 32-bit unsigned difference, so it survives a counter that wraps. In "wrapped"
  // the peak is 4294967000 and detection is 500: 296 us to the wrap plus 500 give 796 us, or 0.796
  // ms. The same arithmetic turns a detection 1 us before its peak into 4294967295 us rather than
  // a negative number. A battery byte of 0 or 101 empties that field but keeps the tap.
  const Case cases[] = {
      {"wrapped", tap(1, 1, 7, 0xFFFFFFFFu - 295, 500, 50), true, 0.796, "clap", O8(50)},
      {"plain", tap(1, 2, 7, 1000, 13000, 0), true, 12.0, "punch", nullopt},
      {"battery_101", tap(1, 1, 7, 1000, 13000, 101), true, 12.0, "clap", nullopt},
      {"twenty_bytes", tap(1, 1, 7, 1000, 2000, 100, 20), true, 1.0, "clap", O8(100)},
      {"one_below_peak", tap(1, 1, 7, 1000, 999, 1), true, 4294967.295, "clap", O8(1)},
      {"fifteen_bytes", tap(1, 1, 7, 1000, 2000, 50, 15), false, 0, "", nullopt},
      {"gesture_3", tap(1, 3, 7, 1000, 2000, 50), false, 0, "", nullopt},
      {"gesture_0", tap(1, 0, 7, 1000, 2000, 50), false, 0, "", nullopt},
      {"kind_2", tap(2, 1, 7, 1000, 2000, 50), false, 0, "", nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto f = decode_tap_frame(c.value);
    ASSERT_EQ(f.has_value(), c.decodes);
    if (!f) continue;
    EXPECT_EQ(f->sequence, 7);
    EXPECT_DOUBLE_EQ(tap_latency_ms(*f), c.latency);
    EXPECT_EQ(tap_source(*f), c.source);
    EXPECT_EQ(f->battery_percent, c.battery);
  }
}

// Small words are padded with zeros on the left to keep four digits.
TEST(ShortId, FourUpperCaseDigits) {
  EXPECT_EQ(short_id_text(0x00AB), "00AB");
  EXPECT_EQ(short_id_text(0x1234), "1234");
  EXPECT_EQ(short_id_text(0xBEEF), "BEEF");
  EXPECT_EQ(short_id_text(0), "0000");
}

TEST(Recognition, AnyOfServiceNamePrefixOrAdvertisement) {
  struct Case {
    const char* label;
    std::vector<std::string> services;
    std::optional<std::string> name;
    std::map<std::uint16_t, Bytes> manufacturer;
    bool recognised;
  };
  const Bytes good = {0x43, 0x56, 0x01, 0x64, 0xAB, 0x00};
  // One matching sign is enough, whatever the others say: the "Keyboard" row passes through its
  // advertisement. The name prefix includes its trailing blank and respects case. Manufacturer
  // data counts only under key 0xFFFF and only if it decodes, so the same good bytes under 0x004C
  // are not accepted.
  const Case cases[] = {
      {"service", {std::string(MOTION_SERVICE_UUID)}, nullopt, {}, true},
      {"service_upper_case_text", {"8A7E1000-86EF-4B58-8BE5-1F3C6B7EAA01"}, nullopt, {}, true},
      {"name", {}, "CV Sensor 1A2B", {}, true},
      {"name_exactly_prefix", {}, "CV Sensor ", {}, true},
      {"name_without_blank", {}, "CV Sensor", {}, false},
      {"name_lower_case", {}, "cv sensor 12", {}, false},
      {"advertisement", {}, "Keyboard", {{0xFFFF, good}}, true},
      {"advertisement_other_company", {}, nullopt, {{0x004C, good}}, false},
      {"broken_advertisement", {}, nullopt, {{0xFFFF, {0x43, 0x56}}}, false},
      {"keyboard", {"0000180f-0000-1000-8000-00805f9b34fb"}, "Keyboard", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ble::PeripheralProperties p;
    // Services are compared as parsed uuids, not as text, which is why the upper-case row matches.
    for (const auto& s : c.services) p.services.push_back(testing::uuid(s));
    p.local_name = c.name;
    p.manufacturer_data = c.manufacturer;
    EXPECT_EQ(is_wrist_sensor(p), c.recognised);
  }
}

TEST(UuidText, ParsesAndRefuses) {
  // text() gives lower case however the uuid was written, so it can be compared with the
  // constants.
  EXPECT_EQ(ble::Uuid::parse("8A7E1000-86EF-4B58-8BE5-1F3C6B7EAA01")->text(), MOTION_SERVICE_UUID);
  // The refused texts differ from a valid uuid in one way each: a missing last digit, an x where a
  // hyphen belongs, and a z among the hex digits.
  EXPECT_FALSE(ble::Uuid::parse("8a7e1000-86ef-4b58-8be5-1f3c6b7eaa0").has_value());
  EXPECT_FALSE(ble::Uuid::parse("8a7e1000x86ef-4b58-8be5-1f3c6b7eaa01").has_value());
  EXPECT_FALSE(ble::Uuid::parse("8a7e1000-86ef-4b58-8be5-1f3c6b7eaz01").has_value());
}

}  // namespace
}  // namespace bluetooth_motion
