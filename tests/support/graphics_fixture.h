// Test helpers: a scripted run with a scripted display, in a temporary working
// directory that holds copies of the generated driver and font files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/backend.h"
#include "platform/heap.h"
#include "platform/model/console_model.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/scripted/scripted_display.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen.h"

namespace graphics::testing {

class GraphicsTest : public test_support::InScratchDirectory {
protected:
    void SetUp() override {
        InScratchDirectory::SetUp();
        RestoreFiles();
        backend_.SetDisplay(&display_);
    }

    int Run(std::function<void()> body, int32_t heap_size = heap::kDefaultArenaSize) {
        return platform::RunProgram(backend_.devices(), std::move(body),
                                    platform::RunOptions{heap_size});
    }
    // The generated files, as the build left them.
    void RestoreFiles() {
        for (const char* name : {"EGAVGA.BGI", "LITT.CHR"}) {
            std::filesystem::remove(dir() / name);
            std::filesystem::copy_file(std::filesystem::path(GRAPHICS_FILES_DIR) / name,
                                       dir() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Gives a run-time file other contents: kMissing removes it, kKeep leaves
    // it, kFifo puts a FIFO (with no writer) in its place.
    static constexpr const char* kMissing = nullptr;
    static constexpr const char* kKeep = "";
    static constexpr const char* kFifo = "(a FIFO)";
    void ReplaceFile(const char* name, const char* contents) {
        if (contents == kKeep) return;
        std::filesystem::remove(dir() / name);
        if (contents == kFifo) {
            ASSERT_EQ(mkfifo((dir() / name).c_str(), 0600), 0);
        } else if (contents != kMissing) {
            std::ofstream(dir() / name, std::ios::binary) << contents;
        }
    }

    platform::ScriptedBackend backend_;
    platform::ScriptedDisplay display_;
};

}  // namespace graphics::testing
