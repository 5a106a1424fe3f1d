// An append-only byte buffer in a mapping of its own, whose pages can be handed back to the
// system piece by piece once their bytes have been read. The listing writes every entry's text
// here in the order the files are read and then copies them into the reply in listing order,
// giving back each entry's pages as it goes, so the text is held about once rather than twice.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorvik::store {

class PageBuffer {
 public:
  PageBuffer() = default;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer();

  // Grows the mapping as needed (moving its pages, not copying them); throws std::bad_alloc when
  // the system refuses.
  void append(std::string_view bytes);

  std::size_t size() const { return size_; }
  std::string_view view(std::size_t offset, std::size_t length) const;

  // Gives back the pages lying wholly inside [offset, offset + length); their bytes read as
  // zeros afterwards. The pages a neighbour shares stay until the buffer goes.
  void release(std::size_t offset, std::size_t length);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zorvik::store
