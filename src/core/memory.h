#pragma once

namespace duzarer {

// Hands the memory the allocator keeps free back to the system once there is enough of it to
// matter. A large reply leaves its small pieces (row texts, map nodes) scattered through the
// allocator's heaps, where the allocator would keep them for good.
void give_back_free_memory();

}  // namespace duzarer
