// Linux has no neighbour interface of its own here: ip and /proc/net/arp are read instead.
#include "platform/platform.h"

namespace tovrin::platform {

std::unique_ptr<NeighbourTable> make_neighbour_table() { return nullptr; }

}  // namespace tovrin::platform
