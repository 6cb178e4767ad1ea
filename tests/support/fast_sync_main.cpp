// Test main: the tests write many small files whose durability no test can observe, so the
// disk syncs are left out (the fsync calls still pass the fault seam).
#include <gtest/gtest.h>

#include "file_seam.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  fileseam::setDurableSync(false);
  return RUN_ALL_TESTS();
}
