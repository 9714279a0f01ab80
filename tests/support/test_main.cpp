// The unit tests' main: gtest's, with the global state guard around every test.
#include "support/global_state_guard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateGuard);
    return RUN_ALL_TESTS();
}
