// Start-up and re-creation of the panel window, each beside a bare SDL window
// with a GL context doing the same, measured in the same run.
//
//   ProcessFirstFrame/panel|bare  a fresh process from its start to the first
//                                 swapped frame (this program started again
//                                 with --first-frame=panel or =bare)
//   Recreate/panel                DestroyPanelWindow + CreatePanelWindow,
//                                 without pictures (window and context only)
//   Recreate/panel+pictures       the same with the twelve pictures, as a
//                                 placement-key step does it
//   LoadTextures/pictures         LoadTextures alone, in a current context
//   DecodePictures                the twelve files read and decoded, no GL
//   OpenClose/bare                SDL window + context: open, show, close
//
// DecodePictures keeps all twelve pictures at once, as LoadTextures once did:
// run alone (--benchmark_filter=DecodePictures) it maps fresh pages for every
// picture, several times the cost seen after the other benchmarks warmed the
// allocator. LoadTextures now holds one picture at a time and reuses its buffers.
//
// Needs an X display; bench/run starts a private Xvfb. Not part of the tests.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/panel_feeds.h"
#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "render/bmp_image.h"
#include "render/panel_textures.h"
#include "render/texture_assets.h"
#include "tests/support/icon_file.h"
#include "tests/support/temp_folder.h"
#include "win32_api.h"

extern char** environ;

namespace {

using namespace panel;

constexpr int kX = 60, kY = 40, kWidth = 400, kHeight = 400;

enum class Pictures { None, All };

void WritePanelFiles(const test::TempFolder& folder, Pictures pictures = Pictures::None) {
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=60\r\nY=40\r\n[WINSIZE]\r\nWIDTH=400\r\nHEIGHT=400\r\n");
  folder.Write("plane2.ico", test::SmallIconFile());
  if (pictures == Pictures::None) return;
  for (TextureAsset asset : kTextureAssets) {
    std::filesystem::copy_file(std::filesystem::path(PANEL_ASSET_DIR) / AssetFileName(asset),
                               folder.File(AssetFileName(asset)));
  }
}

bool CreateFromSettings() {
  return CreatePanelWindowFromSettings(PanelTitleFor(UseLan));
}

// --- one start of a fresh process, up to its first swapped frame -----------

int PanelFirstFrame() {
  ReadSettings();
  Recreating = true;
  if (!CreateFromSettings()) return 1;
  RenderPanelSim();
  SwapBuffers(PanelDC);
  glFinish();
  return 0;
}

int BareFirstFrame() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", kX, kY, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) return 1;
  SDL_ShowWindow(window);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  glFinish();
  return 0;
}

void ProcessFirstFrame(benchmark::State& state, const char* variant) {
  test::TempFolder folder;
  WritePanelFiles(folder);
  const std::string argument = std::string("--first-frame=") + variant;
  char self[] = "/proc/self/exe";
  char* argv[] = {self, const_cast<char*>(argument.c_str()), nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start a process");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the first frame failed");
      break;
    }
  }
}

// --- in-process window cycles ------------------------------------------------

// Runs round() once per iteration with the panel window open in a folder of
// its files.
template <class Round>
void WithPanelWindow(benchmark::State& state, Pictures pictures, Round round) {
  test::TempFolder folder;
  WritePanelFiles(folder, pictures);
  ReadSettings();
  Recreating = true;
  if (!CreateFromSettings()) {
    state.SkipWithError("no panel window");
    return;
  }
  for (auto _ : state) round();
  DestroyPanelWindow();
  Recreating = false;
}

void Recreate(benchmark::State& state, Pictures pictures) {
  WithPanelWindow(state, pictures, [] {
    DestroyPanelWindow();
    CreateFromSettings();
  });
}

void LoadPictures(benchmark::State& state) {
  WithPanelWindow(state, Pictures::All, [] {
    // The textures of the previous round go first, as with a destroyed context.
    for (TextureAsset asset : kTextureAssets) {
      const GLuint name = PanelTextures[asset];
      glDeleteTextures(1, &name);
    }
    LoadTextures();
    glFinish();
  });
}

void DecodePictures(benchmark::State& state) {
  test::TempFolder folder;
  WritePanelFiles(folder, Pictures::All);
  for (auto _ : state) {
    for (TextureAsset asset : kTextureAssets) benchmark::DoNotOptimize(LoadBitmapFile(AssetFileName(asset)));
  }
}

void BareOpenClose(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  for (auto _ : state) {
    SDL_Window* window = SDL_CreateWindow("bare", kX, kY, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_ShowWindow(window);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

BENCHMARK_CAPTURE(ProcessFirstFrame, panel, "panel")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(ProcessFirstFrame, bare, "bare")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(Recreate, panel, Pictures::None)->Name("Recreate/panel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Recreate, pictures, Pictures::All)
    ->Name("Recreate/panel+pictures")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LoadPictures)->Name("LoadTextures/pictures")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareOpenClose)->Name("OpenClose/bare")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--first-frame=panel") == 0) std::_Exit(PanelFirstFrame());
  if (argc == 2 && std::strcmp(argv[1], "--first-frame=bare") == 0) std::_Exit(BareFirstFrame());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
