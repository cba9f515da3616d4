#pragma once
// The runtime's errors. Game code that meets a missing instance or an unknown
// frame label throws one of these; the event dispatcher catches them, writes
// them to the trace output and goes on.
#include <stdexcept>
#include <string>

namespace rt {

class Error : public std::runtime_error {
 public:
  Error(std::string kind, int id, const std::string& message)
      : std::runtime_error(kind + ": Error #" + std::to_string(id) + ": " + message), kind_(std::move(kind)), id_(id) {}
  const std::string& kind() const { return kind_; }
  int errorID() const { return id_; }

 private:
  std::string kind_;
  int id_;
};

/// Access through a null reference (a named instance that is not there).
class TypeError : public Error {
 public:
  explicit TypeError(const std::string& what = {})
      : Error("TypeError", 1009,
              "Cannot access a property or method of a null object reference." + (what.empty() ? "" : " (" + what + ")")) {}
};

/// A bad argument, such as a frame label that the clip does not have.
class ArgumentError : public Error {
 public:
  ArgumentError(int id, const std::string& message) : Error("ArgumentError", id, message) {}
};

/// Failures of the runtime's own services (I/O, a refused operation).
class IOError : public Error {
 public:
  IOError(int id, const std::string& message) : Error("Error", id, message) {}
};

}  // namespace rt

namespace rt {
/// An index outside a list.
class RangeErrorIndex : public Error {
 public:
  RangeErrorIndex() : Error("RangeError", 2006, "The supplied index is out of bounds.") {}
};
}  // namespace rt
