#pragma once

// gtest's capture of standard output and error, for tests that check what the
// code under test prints.

#include <gtest/gtest.h>

namespace kelpa::test {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

}  // namespace kelpa::test
