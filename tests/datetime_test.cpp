#include "CString.h"
#include <gtest/gtest.h>
TEST(CString, Builds2) { CString s("a"); s.Format("Row %d", 5); EXPECT_EQ(s, "Row 5"); }
