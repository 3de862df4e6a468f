#include "app/adjust_keys.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/panel_state.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "win32_api.h"

namespace panel {

namespace {

// One arrow key's step in a mode: the settings key it changes by delta and
// the field of the settings record that takes the result.
struct ArrowStep {
  int key;
  const char* section;
  const char* name;
  const char* defaultValue;
  std::int32_t delta;
  std::int32_t PanelSettingsRecord::*field;
};

using ArrowSteps = std::array<ArrowStep, 4>;

// In the order they are serviced: Right, Left, Up, Down.
constexpr ArrowSteps kPositionSteps{{
    {VK_RIGHT, "WINDOW", "X", "0", +1, &PanelSettingsRecord::WindowX},
    {VK_LEFT, "WINDOW", "X", "0", -1, &PanelSettingsRecord::WindowX},
    {VK_UP, "WINDOW", "Y", "0", -1, &PanelSettingsRecord::WindowY},
    {VK_DOWN, "WINDOW", "Y", "0", +1, &PanelSettingsRecord::WindowY},
}};
constexpr ArrowSteps kSizeSteps{{
    {VK_RIGHT, "WINSIZE", "WIDTH", "400", +1, &PanelSettingsRecord::WindowWidth},
    {VK_LEFT, "WINSIZE", "WIDTH", "400", -1, &PanelSettingsRecord::WindowWidth},
    {VK_UP, "WINSIZE", "HEIGHT", "400", -1, &PanelSettingsRecord::WindowHeight},
    {VK_DOWN, "WINSIZE", "HEIGHT", "400", +1, &PanelSettingsRecord::WindowHeight},
}};

LongBool& Key(int virtualKey) { return KeyState[static_cast<std::size_t>(virtualKey)]; }

// One step per arrow that is down. Each is written to the file before the
// window is rebuilt, and its key is cleared only afterwards, so that every
// key-down makes exactly one step.
void StepArrows(const ArrowSteps& steps, const std::string& title) {
  for (const ArrowStep& step : steps) {
    if (!Key(step.key)) continue;
    PanelSettings.*step.field = StepWindowSetting(step.section, step.name, step.defaultValue, step.delta);
    RecreateWindowAt(title);
    Key(step.key) = false;
  }
}

// The new border choice stays in memory; the size comes from the file and
// the place from memory, both taken once the old window is gone.
void ToggleBorder(const std::string& title) {
  RecreateWindowAt(title, [] {
    PanelSettings.Borderless = !PanelSettings.Borderless;
    ReadWindowSize();
  });
}

}  // namespace

void ServiceAdjustKeys(const std::string& title) {
  if (Key(VK_F12)) {
    ToggleBorder(title);
    Key(VK_F12) = false;
  }
  if (Key(VK_F11)) {
    SetPositionMode = !SetPositionMode;
    SetSizeMode = false;
    Key(VK_F11) = false;
  }
  if (SetPositionMode) StepArrows(kPositionSteps, title);
  if (Key(VK_F9)) {
    SetSizeMode = !SetSizeMode;
    SetPositionMode = false;
    Key(VK_F9) = false;
  }
  if (SetSizeMode) StepArrows(kSizeSteps, title);
}

}  // namespace panel
