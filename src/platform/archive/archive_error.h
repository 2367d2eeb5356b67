#pragma once

#include <stdexcept>

namespace archive {

// Raised when libzip or zlib refuses to build an archive. The archive layer sits
// below the program's own error types, so it carries only the library's message.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace archive
