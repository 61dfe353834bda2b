// The open dialog's filters as each toolkit is given them: the same list in Qt's form and in
// the Windows dialog's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/FileFilters.hpp"

namespace {

TEST(FileFiltersTest, OneListInEachToolkitsForm) {
  EXPECT_EQ(
      util::QtNameFilters(util::kOpenFilters),
      (std::vector<std::string>{"Veilbox volumes (*.bxf)", "Datafiles (*.dat)", "All files (*)"}));
  const char windows[] =
      "Veilbox volumes (*.bxf)\0*.bxf\0Datafiles (*.dat)\0*.dat\0All files\0*.*\0";
  EXPECT_EQ(util::WindowsFilterList(util::kOpenFilters), std::string(windows, sizeof windows - 1));
  // The dialog starts at the volumes' filter for the volume, at the data files' for the data file.
  EXPECT_STREQ(util::kOpenFilters[util::kVolumeFilter - 1].pattern, "*.bxf");
  EXPECT_STREQ(util::kOpenFilters[util::kDataFileFilter - 1].pattern, "*.dat");
}

}  // namespace
