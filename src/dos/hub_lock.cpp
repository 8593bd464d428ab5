// The words of the hub lock's stop.
#include "dos/hub_lock.h"

namespace quorvane {

std::string LockHeldSubject(std::string_view lock_name, std::optional<long long> holder) {
  std::string subject = std::string(lock_name) + " is held by another run";
  if (holder) subject += ", process " + std::to_string(*holder);
  return subject;
}

}  // namespace quorvane
