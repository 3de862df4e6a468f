// The program's exception types. Every error that reaches the top of the
// program ends in the error report (app/error_report.h), which shows the
// kind (the type's own name), the message and the code address at which the
// error was raised.
//
// Each constructor records its caller's return address, which lies in the
// function that raised the error; constructors are therefore never inlined.
#pragma once

#include <stdexcept>
#include <string>

namespace panel {

class Exception : public std::runtime_error {
 public:
  [[gnu::noinline]] explicit Exception(const std::string& message)
      : Exception(message, __builtin_return_address(0)) {}

  // The type's own name, e.g. "EConvertError".
  virtual const char* KindName() const noexcept { return "Exception"; }
  // Code address in the raising function; null when unknown.
  const void* RaiseAddress() const noexcept { return raiseAddress_; }
  std::string Message() const { return what(); }

 protected:
  Exception(const std::string& message, const void* raiseAddress)
      : std::runtime_error(message), raiseAddress_(raiseAddress) {}

 private:
  const void* raiseAddress_;
};

// Declares an exception type whose kind is its own name.
#define PANEL_EXCEPTION_TYPE(Name, Base)                                                 \
  class Name : public Base {                                                             \
   public:                                                                               \
    [[gnu::noinline]] explicit Name(const std::string& message)                          \
        : Base(message, __builtin_return_address(0)) {}                                  \
    const char* KindName() const noexcept override { return #Name; }                     \
                                                                                         \
   protected:                                                                            \
    Name(const std::string& message, const void* where) : Base(message, where) {}        \
  }

// A text that is not a number of the wanted kind.
PANEL_EXCEPTION_TYPE(EConvertError, Exception);
// A settings-file write that the file system refused.
PANEL_EXCEPTION_TYPE(EIniFileException, Exception);
// A file that cannot be opened.
PANEL_EXCEPTION_TYPE(EFOpenError, Exception);

}  // namespace panel
