/*
 * Checks the parent lookup against getppid, and that a negative process id gives 0.
 */
#include "audio_device/process_parent.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ParentProcess, ReadsThisProcessesParent) {
  EXPECT_EQ(audio_device::parent_process_of(static_cast<int>(::getpid())), static_cast<int>(::getppid()));
  EXPECT_EQ(audio_device::parent_process_of(-5), 0);
}

}  // namespace
