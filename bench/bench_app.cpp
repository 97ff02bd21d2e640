// The program exactly as shipped, plus the first-paint probe.
#include "app/context.hpp"
#include "app/run.hpp"
#include "paint_probe.hpp"

int main() {
  app::run_with(app::make_context, [](shell::Builder& builder) { builder.on_web_view(add_paint_probe); });
}
