// The ring library loaded with dlopen and unloaded with dlclose, alone, after
// every entry point was called, and taken into a consumer's module from the
// static archive: afterwards nothing of it may be left loaded.
#include "tests/support/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

// Opens a shared object with dlopen, in the probed cases runs the ring calls inside it, closes it,
// then asks the loader whether a listed file is still there. Each Unloading is one case, handed to
// the single test body through GetParam. The same files are looked up before the open and after
// the close, so one found at the end was left by this load.
struct Unloading {
  const char *name;
  const char *opened;
  // Its ringUnloadProbe is called between dlopen and dlclose.
  bool probed;
  // A probe linked to the shared library lists two files, since closing the probe must release the
  // library with it; the probe on the archive lists only itself.
  std::vector<const char *> gone;
};

// PrintToStringParamName makes this text the test's name, so names must be unique, with only
// letters, digits or underscores.
void PrintTo(const Unloading &unloading, std::ostream *os) {
  *os << unloading.name;
}

class Unload : public testing::TestWithParam<Unloading> {};

TEST_P(Unload, LeavesNothingOfTheLibraryLoadedAfterDlclose) {
  const Unloading &unloading = GetParam();
  for (const char *file : unloading.gone) {
    // RTLD_NOLOAD loads nothing: it gives a handle only for a file already loaded.
    ASSERT_EQ(dlopen(file, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << file << " is loaded before the test opens it";
  }

  void *const opened = dlopen(unloading.opened, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(opened, nullptr) << dlerror();
  if (unloading.probed) {
    using Probe = void (*)();
    auto *const probe =
        reinterpret_cast<Probe>(dlsym(opened, "ringUnloadProbe"));
    ASSERT_NE(probe, nullptr) << dlerror();
    // The first removal pauses for a key, so the input must be ready before the probe runs.
    TypedInput typed("k\n");
    CapturedOutput out;
    probe();
    // The second deleteNode meets the one-node ring 2 and refuses, hence a warning and no second
    // prompt.
    EXPECT_EQ(out.text(),
              "printRingForward(): 1, 2, \n"
              "printRingReverse(): 1, 2, \n"
              "deleteNote() deleting node with value = 1\n"
              "deleteNote() returning next node with value = 2\n"
              "printRingForward(): 2, \n"
              "printRingReverse(): 2, \n"
              "ok (hit any key and enter) ?"
              "deleteNote() WARNING: cannot delete the last node: value 2\n");
  }
  ASSERT_EQ(dlclose(opened), 0) << dlerror();

  for (const char *file : unloading.gone) {
    void *const still = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << file << " is still loaded";
    if (still != nullptr) {
      // A successful lookup took a reference of its own, given back here.
      dlclose(still);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    DlopenThenDlclose, Unload,
    testing::Values(Unloading{"TheSharedLibraryWithNoCall",
                              RING_SHARED_LIBRARY,
                              false,
                              {RING_SHARED_LIBRARY}},
                    Unloading{"TheSharedLibraryAfterEveryEntryPoint",
                              RING_PROBE_ON_SHARED,
                              true,
                              {RING_PROBE_ON_SHARED, RING_SHARED_LIBRARY}},
                    Unloading{"AConsumersModuleOnTheStaticArchive",
                              RING_PROBE_ON_STATIC,
                              true,
                              {RING_PROBE_ON_STATIC}}),
    testing::PrintToStringParamName());

} // namespace
