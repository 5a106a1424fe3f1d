#include "store/page_buffer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace zorvik::store {
namespace {

// Three entries, the middle one larger than the buffer's first mapping, so the mapping moves as
// it grows; giving the middle one back leaves its neighbours' bytes as they were written.
TEST(PageBuffer, GrowsInPlaceOfCopiesAndGivesBackOnlyWholePagesOfAnEntry) {
  const std::string first(5000, 'a');
  const std::string middle(3u << 20, 'b');
  const std::string last(7000, 'c');
  PageBuffer buffer;
  buffer.append(first);
  buffer.append(middle);
  buffer.append(last);
  buffer.append({});
  ASSERT_EQ(buffer.size(), first.size() + middle.size() + last.size());
  EXPECT_EQ(buffer.view(0, first.size()), first);
  EXPECT_EQ(buffer.view(first.size(), middle.size()), middle);

  buffer.release(first.size(), middle.size());
  EXPECT_EQ(buffer.view(0, first.size()), first);
  EXPECT_EQ(buffer.view(first.size() + middle.size(), last.size()), last);
  // A page wholly inside the middle entry now reads as zeros.
  EXPECT_EQ(buffer.view(first.size() + (1u << 20), 16), std::string(16, '\0'));
  // Releasing nothing, or less than a page, changes nothing.
  buffer.release(0, 0);
  buffer.release(10, 100);
  EXPECT_EQ(buffer.view(0, first.size()), first);
}

}  // namespace
}  // namespace zorvik::store
