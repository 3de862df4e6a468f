#include "engine_sim/serve/serve_mapping_win32.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "data/link_ipc_win32.h"

namespace engine_sim {

bool ServeMappedBlock(ATOM atom, LPARAM offset, panel::ValueSource& source, panel::ReadForms forms) {
  char name[256] = {};
  if (GlobalGetAtomNameA(atom, name, sizeof name) == 0) return false;
  const panel::KernelHandle mapping{OpenFileMappingA(FILE_MAP_WRITE, FALSE, name)};
  if (!mapping) return false;
  const panel::MappedView view{MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0)};
  if (!view) return false;
  // The view's real extent, not what the client says: a smaller mapping than
  // a block area must not let a record run past its end.
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(view.Get(), &region, sizeof region) == 0) return false;
  const std::size_t size = std::min<std::size_t>(region.RegionSize, panel::kBlockAreaSize);
  if (offset < 0 || static_cast<std::size_t>(offset) >= size) return false;
  const auto start = static_cast<std::size_t>(offset);
  const std::span<std::byte> block{static_cast<std::byte*>(view.Get()) + start, size - start};
  return panel::ServeBlock(block, source, forms);
}

}  // namespace engine_sim
