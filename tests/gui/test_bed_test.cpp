// test_bed_test.cpp - the GUI test bed itself: a GLib or GTK warning and a
// wx assertion each fail the running test, so that toolkit complaints
// cannot pass unseen.
#include <gtest/gtest-spi.h>
#include <gtk/gtk.h>
#include <wx/debug.h>

#include "gui_harness.h"

namespace {

TEST(TestBedTest, GLibWarningFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(g_warning("deliberate warning %d", 42),
                          "deliberate warning 42");
}

TEST(TestBedTest, GtkCriticalFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(gtk_widget_show(nullptr), "GTK_IS_WIDGET");
}

TEST(TestBedTest, WxAssertionFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate assertion"),
                          "deliberate assertion");
}

} // namespace
