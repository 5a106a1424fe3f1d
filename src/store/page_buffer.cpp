/*
 * Keeps bytes in an anonymous mapping that at least doubles when full and can drop pages already
 * read. Offsets stay valid as it grows; pointers and views do not, since the mapping may move.
 */
#include "store/page_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace zorvik::store {
namespace {

constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

std::size_t page_size() {
  static const std::size_t size = [] {
    const long value = ::sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<std::size_t>(value) : std::size_t{4096};
  }();
  return size;
}

}  // namespace

PageBuffer::~PageBuffer() {
  if (data_ != nullptr) {
    ::munmap(data_, capacity_);
  }
}

void PageBuffer::append(std::string_view bytes) {
  // Subtracting keeps the test free of overflow, as `size_` never exceeds `capacity_`.
  if (bytes.size() > capacity_ - size_) {
    std::size_t wanted = std::max(capacity_, kFirstCapacity);
    // A first append of 3 MiB goes from 1 to 2 to 4 MiB.
    while (wanted - size_ < bytes.size()) {
      wanted *= 2;
    }
    void* grown = data_ == nullptr ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) {
      throw std::bad_alloc();
    }
    data_ = static_cast<char*>(grown);
    capacity_ = wanted;
  }
  // An empty view may hold a null pointer, which `memcpy` must not get.
  if (!bytes.empty()) {
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
  }
  size_ += bytes.size();
}

std::string_view PageBuffer::view(std::size_t offset, std::size_t length) const {
  return {data_ + offset, length};
}

void PageBuffer::release(std::size_t offset, std::size_t length) {
  const std::size_t page = page_size();
  // Rounds inward: with 4096-byte pages, offset 5000 and length 10000 give 8192 to 12288, one
  // page.
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t end = (offset + length) / page * page;
  if (data_ != nullptr && end > first) {
    ::madvise(data_ + first, end - first, MADV_DONTNEED);
  }
}

}  // namespace zorvik::store
