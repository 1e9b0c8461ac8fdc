/*
 * Walks an error chain by rethrowing each link; EError is caught before std::exception, its base,
 * so that Inner is followed, for at most 64 links.
 */
#include "core/Errors.h"

#include <vector>

std::vector<UString> ErrorMessages(std::exception_ptr error) {
  std::vector<UString> out;
  for (int depth = 0; error && depth < 64; ++depth) {
    try {
      std::rethrow_exception(error);
    } catch (const EError& e) {
      out.push_back(e.Message);
      error = e.Inner;
    } catch (const std::exception& e) {
      out.push_back(Utf8ToU(e.what()));
      error = nullptr;
    } catch (...) {
      out.push_back(u"unknown error");
      error = nullptr;
    }
  }
  return out;
}
