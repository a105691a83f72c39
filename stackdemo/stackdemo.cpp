#include "stackdemo/stackdemo.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>

#include "generator/seeded_generator.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace stackdemo {

// Objects live in raw heap blocks and are freed without running anything.
static_assert(std::is_trivially_destructible_v<SceneObject>);

const std::array<std::string_view, 16> ColorNames = {
    "Black",    "Blue",         "Green",    "Cyan",      "Red",        "Magenta",
    "Brown",    "LightGray",    "DarkGray", "LightBlue", "LightGreen", "LightCyan",
    "LightRed", "LightMagenta", "Yellow",   "White",
};

namespace {
ProgramState program;
}  // namespace

ProgramState& Program() { return program; }

void Text80::Assign(std::string_view text) {
    length_ = static_cast<uint8_t>(std::min<size_t>(text.size(), kCapacity));
    std::copy_n(text.data(), length_, chars_.data());
}

std::string ZeroFilled(uint16_t value, uint8_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// ---- Pointer device ------------------------------------------------------

void ShowPointer() { mouse::show(); }
void HidePointer() { mouse::hide(); }

void ReadPointer(int16_t& x, int16_t& y, uint8_t& buttons) {
    uint16_t state = 0;
    mouse::read(x, y, state);
    buttons = static_cast<uint8_t>(state & 0xFF);
}

// ---- Scene objects -------------------------------------------------------

// Drawn before it is linked; the pointer is not shown yet while the scene is made.
void AddObject(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view title, uint16_t id,
               uint8_t color, SceneObject* object) {
    object->title.Assign(title);
    object->id = id;
    object->x1 = x1;
    object->y1 = y1;
    object->x2 = x2;
    object->y2 = y2;
    object->color = color;
    bgi::setfillstyle(bgi::kSolidFill, color);
    bgi::bar(x1, y1, x2, y2);
    SceneList& scene = program.scene;
    if (scene.head == nullptr) {
        scene.head = object;
    } else {
        scene.tail->next = object;
    }
    object->next = nullptr;
    scene.tail = object;
}

namespace {

std::string SquareTitle(uint16_t id, uint8_t color) {
    return "Object: " + ZeroFilled(static_cast<uint16_t>(id - 1), 2) +
           ", Color: " + std::string(ColorNames[color]) + ", Id: " + ZeroFilled(id, 3);
}

}  // namespace

// Status bar, background, then squares, until a key waits, the limit is reached
// or the heap runs low. Takes no keystroke.
void CreateObjects() {
    uint16_t counter = 0;
    for (;;) {
        // Drawn for every object; the first two have fixed colours.
        const uint8_t drawn = static_cast<uint8_t>(SeededGenerator::Draw(16));
        auto* object = new (heap::getmem(sizeof(SceneObject))) SceneObject;
        if (counter == 0) {
            const int16_t right = static_cast<int16_t>(bgi::getmaxx());
            AddObject(0, 0, right, kStatusBarBottom, "Status Bar, Id: " + ZeroFilled(counter, 3),
                      counter, 0, object);
        } else if (counter == 1) {
            const int16_t right = static_cast<int16_t>(bgi::getmaxx());
            const int16_t bottom = static_cast<int16_t>(bgi::getmaxy());
            AddObject(0, kStatusBarBottom + 1, right, bottom,
                      "Just Background, Id: " + ZeroFilled(counter, 3), counter, 9, object);
        } else {
            const int16_t x = static_cast<int16_t>(SeededGenerator::Draw(595));
            const int16_t y = static_cast<int16_t>(SeededGenerator::Draw(392) + 38);
            AddObject(x, y, x + kSquareSide - 1, y + kSquareSide - 1, SquareTitle(counter, drawn),
                      counter, drawn, object);
        }
        ++counter;
        if (keyboard::keypressed() || counter >= kObjectLimit || heap::memavail() < kHeapFloor) {
            return;
        }
    }
}

// ---- Pointer loop --------------------------------------------------------

void HoverTest(SceneObject* object) {
    const PointerState& p = program.pointer;
    if (object->x1 <= p.x && p.x <= object->x2 && object->y1 <= p.y && p.y <= object->y2) {
        program.status.hoverTitle = object->title;
        program.hoveredId = object->id;
    }
}

// Repaints only when the title to show has changed.
void RefreshStatusBar(StatusLine& line) {
    if (line.shownTitle == line.hoverTitle) return;
    bgi::setfillstyle(bgi::kSolidFill, 0);
    HidePointer();
    bgi::bar(0, 0, bgi::getmaxx(), kStatusBarBottom);
    bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7);
    bgi::setcolor(15);
    bgi::outtextxy(2, 2, line.hoverTitle.View());
    ShowPointer();
    line.shownTitle = line.hoverTitle;
}

// Repaints the object whole, then moves it to the tail. The walk stops before
// the last object, so a square already on top stays where it is.
void RaiseObject(SceneObject* object) {
    HidePointer();
    bgi::setfillstyle(bgi::kSolidFill, object->color);
    bgi::bar(object->x1, object->y1, object->x2, object->y2);
    ShowPointer();

    SceneList& scene = program.scene;
    SceneObject* previous = nullptr;
    for (SceneObject* current = scene.head; current->next != nullptr; current = current->next) {
        // Only ids above 1 get here, so the head (id 0) is never the one moved.
        if (current->id == program.hoveredId && previous != nullptr) {
            previous->next = current->next;
            current->next = nullptr;
            scene.tail->next = current;
            scene.tail = current;
            return;
        }
        previous = current;
    }
}

// Passes without pause until a key waits after one; the key stays unread.
void PointerLoop() {
    PointerState& p = program.pointer;
    do {
        ReadPointer(p.x, p.y, p.buttons);
        for (SceneObject* object = program.scene.head; object != nullptr; object = object->next) {
            HoverTest(object);
        }
        RefreshStatusBar(program.status);
        // One button alone is a click; both together, or the middle one, are not.
        if (p.buttons == 1 || p.buttons == 2) {
            if (program.hoveredId > 1) {
                for (SceneObject* object = program.scene.head; object != nullptr;
                     object = object->next) {
                    if (object->id == program.hoveredId) {
                        RaiseObject(object);
                        break;
                    }
                }
            }
            do {
                ReadPointer(p.x, p.y, p.buttons);
            } while (p.buttons != 0);
        }
    } while (!keyboard::keypressed());
}

// ---- Run -----------------------------------------------------------------

void BuildScene(StatusLine& line) {
    program.memBefore = heap::memavail();
    line.shownTitle.Clear();
    line.hoverTitle.Clear();
    SeededGenerator::SeedFromClock();
    int driver = bgi::kVga;
    int mode = bgi::kVgaHi;
    bgi::initgraph(driver, mode, "");  // a failure shows at the first drawing
    program.scene = SceneList{};
    CreateObjects();
    ShowPointer();
    // Throws away the key that stopped the building and any typed ahead,
    // extended keys whole (both their characters).
    while (keyboard::keypressed()) keyboard::readkey();
    program.memDuring = heap::memavail();  // before the first repaint loads the font
}

void ShutDown() {
    HidePointer();
    bgi::closegraph();
    SceneList& scene = program.scene;
    while (scene.head != nullptr) {
        SceneObject* next = scene.head->next;
        heap::freemem(scene.head, sizeof(SceneObject));
        scene.head = next;
    }
    program.memAfter = heap::memavail();
    console::write_line("Memory report:");
    console::write_line("  Before: " + std::to_string(program.memBefore));
    console::write_line("  During: " + std::to_string(program.memDuring));
    console::write_line("  After : " + std::to_string(program.memAfter));
}

void Main() {
    program = ProgramState{};
    SeededGenerator::SetSeed(0);
    BuildScene(program.status);
    PointerLoop();
    ShutDown();
}

}  // namespace stackdemo
