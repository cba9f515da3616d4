/*
 * Carries the outcome of work done off the main thread to the main thread's queue under one mutex,
 * so a handover and a giving-up never interleave; each of them releases the work's outstanding
 * mark, and whatWasThrown turns a caught exception into one line of text.
 */
#include "platform/handoff.hpp"

#include <new>
#include <stdexcept>

#include "platform/runtime.hpp"

namespace rt::detail {

Handoff::Handoff(Runtime& runtime) : runtime_(runtime), ticket_(runtime.takeTicket()), mark_(runtime) {}

bool Handoff::abandoned() const {
  std::lock_guard<std::mutex> lock(m_);
  return abandoned_;
}

bool Handoff::handOver(std::function<void()> deliver) {
  std::lock_guard<std::mutex> lock(m_);
  if (abandoned_ || handedOver_) return false;  // the owner has settled the runtime's count
  handedOver_ = true;
  runtime_.postDelivery(ticket_, std::move(deliver));
  mark_.release();
  return true;
}

void Handoff::abandon() {
  std::lock_guard<std::mutex> lock(m_);
  if (abandoned_) return;
  abandoned_ = true;
  // Nothing will be handed over now: the work's mark goes.
  mark_.release();
}

std::string whatWasThrown(std::exception_ptr thrown) {
  std::string why = "an unknown failure";
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
  }
  // Control characters become spaces so that the text stays on one line: "bad\nline" reads "bad
  // line".
  for (char& c : why)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return why;
}

}  // namespace rt::detail
