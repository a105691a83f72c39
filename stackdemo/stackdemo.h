// stackdemo: a stack of filled rectangles on the 640x480 16-colour screen.
// The status bar shows the title of the topmost rectangle under the pointer, a
// click raises a square to the top, a key ends the run with a heap report.
//
// Procedural: the program-wide state lives in one record (`Program()`), reset
// at the start of `Main`, and the operations below run in a fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace stackdemo {

// A text of at most 80 code page 437 characters, stored in place (a scene
// object is one heap block of fixed size). Longer texts keep their first 80.
class Text80 {
public:
    static constexpr int kCapacity = 80;

    void Assign(std::string_view text);
    void Clear() { length_ = 0; }
    std::string_view View() const { return {chars_.data(), length_}; }
    bool operator==(const Text80& other) const { return View() == other.View(); }

private:
    uint8_t length_ = 0;
    std::array<char, kCapacity> chars_{};
};

// One rectangle of the scene; edges inclusive.
struct SceneObject {
    SceneObject* next = nullptr;  // the object directly above; none for the last
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    uint8_t color = 0;  // palette index of the fill
    Text80 title;       // shown in the status bar while this is topmost under the pointer
    uint16_t id = 0;    // creation number from 0, never changed
};

// Bottom to top: the order of drawing and of stacking.
struct SceneList {
    SceneObject* head = nullptr;  // the bottom (the status bar once built)
    SceneObject* tail = nullptr;  // the top
};

struct StatusLine {
    Text80 hoverTitle;  // title of the topmost object under the pointer at the latest pass
    Text80 shownTitle;  // what the status bar shows
};

// The pointer as last read.
struct PointerState {
    int16_t x = 0;
    int16_t y = 0;
    uint8_t buttons = 0;  // 1 left, 2 right, 4 middle
};

inline constexpr int kObjectLimit = 1001;  // ids 0 to 1000
inline constexpr int32_t kHeapFloor = 1024;
inline constexpr int kStatusBarBottom = 37;
inline constexpr int kSquareSide = 41;  // both edges included

extern const std::array<std::string_view, 16> ColorNames;

// Everything the program keeps between its operations.
struct ProgramState {
    SceneList scene;
    StatusLine status;
    uint16_t hoveredId = 0;
    PointerState pointer;
    int32_t memBefore = 0;
    int32_t memDuring = 0;
    int32_t memAfter = 0;
};
ProgramState& Program();

// Decimal digits of value, "0"s in front up to width; never cut.
std::string ZeroFilled(uint16_t value, uint8_t width);

// Scene objects (drawing needs graphics on).
void AddObject(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view title, uint16_t id,
               uint8_t color, SceneObject* object);
void CreateObjects();

// Pointer loop.
void HoverTest(SceneObject* object);
void RefreshStatusBar(StatusLine& line);
void RaiseObject(SceneObject* object);
void PointerLoop();

// The run.
void BuildScene(StatusLine& line);
void ShutDown();
void Main();

// Pointer device: mouse driver functions 1, 2 and 3.
void ShowPointer();
void HidePointer();
void ReadPointer(int16_t& x, int16_t& y, uint8_t& buttons);

}  // namespace stackdemo
