#include "app/error_report.h"

#include <cxxabi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "runtime/exceptions.h"
#include "win32_api.h"

namespace panel {

namespace {

std::string ProgramFileName() {
  std::array<char, 4096> path{};
  DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::string full(path.data(), length < path.size() ? length : 0);
  const std::size_t slash = full.find_last_of("\\/");
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::uintptr_t ModuleOffset(const void* address) {
  if (address == nullptr) return 0;
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  return where >= base ? where - base : where;
}

void ShowReport(const std::string& kind, const void* address, const std::string& message) {
  const std::string text = FormatErrorReport(kind, ProgramFileName(), ModuleOffset(address), message);
  MessageBoxA(nullptr, text.c_str(), kErrorReportCaption, MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

std::string FormatErrorReport(const std::string& kind, const std::string& moduleName,
                              std::uintptr_t offset, std::string message) {
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llX", static_cast<unsigned long long>(offset));
  if (message.empty() || message.back() != '.') message += '.';
  return "Exception " + kind + " in module " + moduleName + " at " + hex.data() + ".\r\n" +
         message + "\r\n";
}

std::string ForeignErrorKind(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "EOutOfMemory";
  const char* mangled = typeid(error).name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                             &std::free);
  return status == 0 && readable ? readable.get() : mangled;
}

int RunWithErrorReport(void (*body)()) {
  try {
    body();
    return 0;
  } catch (const Exception& e) {
    ShowReport(e.KindName(), e.RaiseAddress(), e.Message());
  } catch (const std::exception& e) {
    ShowReport(ForeignErrorKind(e), nullptr, e.what());
  } catch (...) {
    ShowReport(kUnknownErrorKind, nullptr, kUnknownErrorMessage);
  }
  return 1;
}

}  // namespace panel
