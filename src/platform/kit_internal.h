#pragma once

// How the kit's modules meet. Nothing outside src/platform includes this.

#include <string>
#include <string_view>

#include "platform/kit_test.h"
#include "platform/renderer.h"

namespace kit {

// window.cpp: the display seam and the kit's lifetime.
bool Started();
const KitTestModes& Modes();
Renderer& ActiveRenderer();
bool WindowClosed();
void CloseWindow();

// pacing.cpp: the clock seam. One tick is one 60 Hz step.
void ClockStart(bool virtualClock, bool vsyncPaced);
void ClockStop();
void ClockTick();
void ClockNotePresent();

// input.cpp: the input seam. The script advances one tick per clock tick;
// keys change only when messages are pumped.
void InputStart(bool scripted);
void InputStop();
void InputTick();
void InputPump();
bool AnyKeyDown();
// A scripted run's window closes when its script runs out.
bool ScriptExhausted();

// draw.cpp and view.cpp: render state and asset registries.
void DrawStart();
void DrawStop();
void ViewStart();

// random.cpp
void RandomStart();

// trace.cpp: the record of operations that tests read.
bool Recording();
void Record(const char* name, std::initializer_list<double> args, std::string_view text = {});

// media_path.cpp: "media\\x" names a file beside the executable, or else in
// the working directory; empty when neither exists.
std::string ResolveMediaPath(std::string_view path);

}  // namespace kit
