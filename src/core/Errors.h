#pragma once
// The program's exceptions: a UTF-16 message and, optionally, the error this one wraps, so that the
// shell can log the whole chain (message, inner message, and so on).
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/UString.h"

class EError : public std::runtime_error {
 public:
  explicit EError(UStringView message, std::exception_ptr inner = nullptr)
      : std::runtime_error(UToUtf8(message)), Message(message), Inner(std::move(inner)) {}
  UString Message;
  std::exception_ptr Inner;
};

// A file that could not be opened or read by the platform's file functions.
class EFileError : public EError {
 public:
  using EError::EError;
};

// Every message of an error chain, outermost first (for std::exception, its what() as UTF-8).
std::vector<UString> ErrorMessages(std::exception_ptr error);
