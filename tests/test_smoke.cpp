// STUB: placeholder so the tree links; replaced by the real implementation.
#include <gtest/gtest.h>
#include "board/board.h"
TEST(Smoke, Builds) { EXPECT_EQ(MAX_MOVES, 218); }
