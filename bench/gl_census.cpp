// Preloaded into the panel by bench/soak (LD_PRELOAD), the program itself
// unchanged: counts the GL texture names alive in the live GL contexts, the
// contexts made and deleted, and the frames swapped, and writes the census to
// the file named by GL_CENSUS_FILE (nothing is written without it).
//
// It interposes glGenTextures, glDeleteTextures and the SDL calls that make,
// delete and swap a context. Contexts share no names, so deleting one takes
// its names with it. The file is rewritten whole (a temporary file renamed
// over it) at a swap, when something changed since the last write or half a
// second has passed; one "key value..." line each:
//
//   contexts_alive, names_alive        now
//   contexts_made, contexts_deleted,
//   names_made, names_deleted, frames  since the start
//   last_load                          the names made in the newest context
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// GLsizei and GLuint, without the GL headers.
using GenTexturesFn = void (*)(int, unsigned*);
using DeleteTexturesFn = void (*)(int, const unsigned*);
using CreateContextFn = void* (*)(void*);
using DeleteContextFn = void (*)(void*);
using CurrentContextFn = void* (*)();
using SwapWindowFn = void (*)(void*);

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct Census {
  std::mutex lock;
  std::map<void*, std::set<unsigned>> namesByContext;  // the live contexts
  std::vector<unsigned> lastLoad;
  long contextsMade = 0, contextsDeleted = 0, namesMade = 0, namesDeleted = 0;
  long long frames = 0;
  bool changed = true;
  Clock::time_point written{};
};

Census& TheCensus() {
  static Census census;
  return census;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void Write(const Census& census) {
  const char* path = std::getenv("GL_CENSUS_FILE");
  if (path == nullptr) return;
  const std::string temporary = std::string(path) + ".tmp";
  {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "w"));
    if (!file) return;
    long alive = 0;
    for (const auto& [context, names] : census.namesByContext) alive += static_cast<long>(names.size());
    std::fprintf(file.get(), "contexts_alive %zu\nnames_alive %ld\n", census.namesByContext.size(), alive);
    std::fprintf(file.get(), "contexts_made %ld\ncontexts_deleted %ld\nnames_made %ld\nnames_deleted %ld\n",
                 census.contextsMade, census.contextsDeleted, census.namesMade, census.namesDeleted);
    std::fprintf(file.get(), "frames %lld\nlast_load", census.frames);
    for (unsigned name : census.lastLoad) std::fprintf(file.get(), " %u", name);
    std::fprintf(file.get(), "\n");
  }
  std::rename(temporary.c_str(), path);
}

}  // namespace

extern "C" {

void glGenTextures(int count, unsigned* names) {
  static const auto next = Next<GenTexturesFn>("glGenTextures");
  static const auto current = Next<CurrentContextFn>("SDL_GL_GetCurrentContext");
  next(count, names);
  Census& census = TheCensus();
  const std::lock_guard guard(census.lock);
  auto& alive = census.namesByContext[current()];
  for (int i = 0; i < count; ++i) {
    if (names[i] == 0) continue;
    alive.insert(names[i]);
    census.lastLoad.push_back(names[i]);
    ++census.namesMade;
  }
  census.changed = true;
}

void glDeleteTextures(int count, const unsigned* names) {
  static const auto next = Next<DeleteTexturesFn>("glDeleteTextures");
  static const auto current = Next<CurrentContextFn>("SDL_GL_GetCurrentContext");
  next(count, names);
  Census& census = TheCensus();
  const std::lock_guard guard(census.lock);
  auto& alive = census.namesByContext[current()];
  for (int i = 0; i < count; ++i) census.namesDeleted += static_cast<long>(alive.erase(names[i]));
  census.changed = true;
}

void* SDL_GL_CreateContext(void* window) {
  static const auto next = Next<CreateContextFn>("SDL_GL_CreateContext");
  void* context = next(window);
  if (context == nullptr) return context;
  Census& census = TheCensus();
  const std::lock_guard guard(census.lock);
  census.namesByContext[context].clear();
  census.lastLoad.clear();
  ++census.contextsMade;
  census.changed = true;
  return context;
}

void SDL_GL_DeleteContext(void* context) {
  static const auto next = Next<DeleteContextFn>("SDL_GL_DeleteContext");
  next(context);
  Census& census = TheCensus();
  const std::lock_guard guard(census.lock);
  census.contextsDeleted += static_cast<long>(census.namesByContext.erase(context));
  census.changed = true;
}

void SDL_GL_SwapWindow(void* window) {
  static const auto next = Next<SwapWindowFn>("SDL_GL_SwapWindow");
  next(window);
  Census& census = TheCensus();
  const std::lock_guard guard(census.lock);
  ++census.frames;
  const Clock::time_point now = Clock::now();
  if (census.changed || now - census.written >= std::chrono::milliseconds(500)) {
    Write(census);
    census.changed = false;
    census.written = now;
  }
}

}  // extern "C"
