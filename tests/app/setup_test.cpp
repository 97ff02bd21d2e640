/*
 * Checks the two things setup does: maximising a main window that does not fit its monitor, and
 * registering the updater with the key from the context. should_maximise is tested on plain sizes,
 * fit_main_window on a fake window, and setup_app on both the window and a fake registration
 * function. That function records its calls in globals, which each test using it must reset first.
 */
#include "app/setup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context.hpp"

namespace {

using shell::PixelSize;

TEST(ShouldMaximise, DecidesByWorkAreaAndOuterSize) {
  struct Case {
    PixelSize outer, area;
    bool maximise;
  };
  const Case cases[] = {
      {{1296, 839}, {1366, 728}, true},    // too high
      {{1296, 839}, {1280, 1040}, true},   // too wide
      {{1296, 839}, {1920, 1040}, false},  // fits
      {{1366, 700}, {1366, 728}, false},   // equal width fits
      {{1296, 839}, {1296, 839}, false},   // equal both
      {{1296, 839}, {0, 1040}, false},     // zero work area: no change
      {{1296, 839}, {1920, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::should_maximise(c.outer, c.area), c.maximise)
        << c.outer.width << "x" << c.outer.height << " in " << c.area.width << "x" << c.area.height;
  }
}

// An empty optional plays a query that failed. maximize() counts its calls, so a second, needless
// call would show as 2.
class FakeWindow final : public shell::WindowGeometry {
 public:
  std::optional<PixelSize> outer, current, primary;
  int maximised = 0;
  std::optional<PixelSize> outer_size() const override { return outer; }
  std::optional<PixelSize> current_monitor_work_area() const override { return current; }
  std::optional<PixelSize> primary_monitor_work_area() const override { return primary; }
  void maximize() override { ++maximised; }
};

TEST(FitMainWindow, UsesTheCurrentMonitorThenThePrimaryOne) {
  struct Case {
    const char* what;
    std::optional<PixelSize> outer, current, primary;
    int maximised;
  };
  // The window is too high for small, 839 against 728, and fits large both ways, so the count
  // tells which monitor decided.
  const PixelSize small{1366, 728}, large{1920, 1040}, window{1296, 839};
  // The primary monitor is asked only when the current one is unknown. In the last case the
  // current one reports a width of 0, and the window is left alone although it would not fit the
  // primary.
  const Case cases[] = {
      {"current decides over primary", window, small, large, 1},
      {"current fits", window, large, small, 0},
      {"current unknown: primary decides", window, std::nullopt, small, 1},
      {"no monitor at all", window, std::nullopt, std::nullopt, 0},
      {"size query fails", std::nullopt, small, small, 0},
      {"zero work area", window, PixelSize{0, 1040}, small, 0},
  };
  for (const auto& c : cases) {
    FakeWindow fake;
    fake.outer = c.outer;
    fake.current = c.current;
    fake.primary = c.primary;
    app::fit_main_window(&fake);
    EXPECT_EQ(fake.maximised, c.maximised) << c.what;
  }
  app::fit_main_window(nullptr);  // no main window: nothing happens
}

struct Registration {
  int calls = 0;
  std::string pubkey;
};
Registration g_registration;
std::string g_register_error;

// The call and its key are recorded before the failure is returned, so a failing case can still
// check which key was passed.
shell::Result<void> fake_register(const shell::AppHandle&, std::string_view pubkey) {
  ++g_registration.calls;
  g_registration.pubkey = pubkey;
  if (!g_register_error.empty()) return shell::fail(g_register_error);
  return {};
}

// Only the exact base identifier skips the registration; one differing in case does not. A missing
// or non-text pubkey is passed on as an empty string and a blank one unchanged, so judging the key
// is left to the registration. Its error becomes the error of setup_app.
TEST(SetupApp, EditionKeyAndRegistrationMatrix) {
  struct Case {
    const char* what;
    std::string identifier;
    shell::json updater;
    std::string register_error;
    int calls;
    std::string pubkey;
    bool ok;
  };
  const Case cases[] = {
      {"base edition: no updater, no pending state",
       "com.corvina.tempovia",
       {{"pubkey", "KEY"}},
       "",
       0,
       "",
       true},
      {"online edition with a key", app::kIdentifier, {{"pubkey", "KEY"}}, "", 1, "KEY", true},
      {"online edition with a blank key", app::kIdentifier, {{"pubkey", "   "}}, "", 1, "   ", true},
      {"online edition without a section", app::kIdentifier, nullptr, "", 1, "", true},
      {"pubkey not a text", app::kIdentifier, {{"pubkey", 5}}, "", 1, "", true},
      {"registration fails", app::kIdentifier, {{"pubkey", "KEY"}}, "bad key", 1, "KEY", false},
      {"identifier differs only in case", "com.corvina.Tempovia", {{"pubkey", "K"}}, "", 1, "K", true},
  };
  for (const auto& c : cases) {
    auto context = app::generate_context({});
    context.package.identifier = c.identifier;
    // Replaces the generated plugins, so only the case's own section counts. A null updater means
    // that the key is absent, not present with a null value.
    context.plugins = shell::json::object();
    if (!c.updater.is_null()) context.plugins["updater"] = c.updater;
    g_registration = {};
    g_register_error = c.register_error;
    // Too high for its monitor, 839 against 728, so one maximise is expected in each case, even
    // where the registration fails.
    FakeWindow window;
    window.outer = PixelSize{1296, 839};
    window.current = PixelSize{1366, 728};
    auto result = app::setup_app(shell::AppHandle{}, context, &window, fake_register);
    EXPECT_EQ(result.has_value(), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(result.error(), c.register_error) << c.what;
    }
    EXPECT_EQ(g_registration.calls, c.calls) << c.what;
    EXPECT_EQ(g_registration.pubkey, c.pubkey) << c.what;
    EXPECT_EQ(window.maximised, 1) << c.what;  // the fit runs whatever the edition
  }
  // The next test resets only g_registration and relies on this being empty.
  g_register_error.clear();
}

TEST(SetupApp, WithoutAMainWindowTheRegistrationStillRuns) {
  g_registration = {};
  auto result = app::setup_app(shell::AppHandle{}, app::generate_context({}), nullptr, fake_register);
  EXPECT_TRUE(result.has_value());
  EXPECT_EQ(g_registration.calls, 1);
}

}  // namespace
